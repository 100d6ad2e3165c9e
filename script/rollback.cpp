// rollback.cpp -- the snapshots of page starts and putting one back. A snapshot is taken as a
// page is filled, copied into the ring when the history keeps that page, and nothing else: no
// allocation, no work while a page is read.
#include "script/rollback.h"

#include <cstring>

#include "audio/sound.h"
#include "common/random.h"
#include "gfx/images.h"
#include "script/message_window.h"
#include "script/scenario.h"

Rollback g_rollback;
void (*g_pageBegunHook)();

namespace {

// Escape scenes write their own script over the text and run their own clocks: a page of
// such a script, or begun while one stands in the text, is never gone back to.
bool InScenarioText() { return g_textChangedFrom < 0 || ScenarioPos - ScenarioText < g_textChangedFrom; }

void Capture(PageSnapshot* s) {
    s->serial = g_rollback.serial;
    s->offered = InScenarioText() ? 1 : 0;
    s->scenarioOffset = int32_t(ScenarioPos - ScenarioText);
    s->scenarioNumber = ScenarioNumber;
    s->scriptRunning = ScriptRunning;
    s->scriptWaiting = ScriptWaiting;
    s->scriptHeld = g_scriptHeld;
    std::memcpy(s->backgrounds, BackgroundPages, sizeof s->backgrounds);
    std::memcpy(s->layers, CharacterLayers, sizeof s->layers);
    s->transitionActive = g_transitionActive;
    s->moveActive = g_moveActive;
    s->transitionTime = g_transitionTime;
    s->transitionLevel = g_transitionLevel;
    s->move = g_move;
    s->messageLayerVisible = MessageLayerVisible;
    std::memcpy(s->choices, ChoiceRecords, sizeof s->choices);
    s->choiceCount = g_choiceCount;
    s->choicesPresent = ChoicesPresent;
    s->linkMode = LinkMode;
    std::memcpy(s->e, EVariables, sizeof s->e);
    std::memcpy(s->s, SVariables, sizeof s->s);
    s->savePoint = SavePoint;
    std::memcpy(s->savePointLabel, SavePointLabel, sizeof s->savePointLabel);
    s->bgmNo = g_bgmNo;
    s->musicSounding = CurrentMusic();
    s->randomSeed = g_randomSeed;
}

// The pictures the restored scene shows are loaded; the others are let go.
void ShowScenePictures() {
    const int32_t backs[2] = {BackgroundPages[0].imageNumber, BackgroundPages[1].imageNumber};
    for (int32_t n = 0; n < kBackgroundCount; ++n) ReleaseBackgroundUnlessShown(n, backs, 2);
    int32_t shown[kCharacterLayerCount];
    int count = 0;
    for (const CharacterLayer& l : CharacterLayers)
        if (l.visible) shown[count++] = l.imageNumber;
    for (int32_t n = 0; n < kCharacterCount; ++n) ReleaseCharacterUnlessShown(n, shown, count);
    for (int32_t n : backs) EnsureBackground(n, false);
    for (int i = 0; i < count; ++i) EnsureCharacter(shown[i], false);
}

}  // namespace

void TakePageSnapshot() {
    g_rollback.serial += 1;
    Capture(&g_rollback.current);
    if (g_pageBegunHook) g_pageBegunHook();
}

void RetakePageSnapshot() {
    const uint32_t serial = g_rollback.current.serial;
    const uint8_t offered = g_rollback.current.offered;
    Capture(&g_rollback.current);
    g_rollback.current.serial = serial;
    g_rollback.current.offered = offered;
    if (g_pageBegunHook) g_pageBegunHook();
}

void KeepPageSnapshot(int32_t i) {
    if (i >= 0 && i < kBacklogPages) g_rollback.pages[i] = g_rollback.current;
}

void NoteSceneStarted() {
    for (PageSnapshot& s : g_rollback.pages) s.offered = 0;
    g_rollback.current.offered = 0;
}

void ApplyPageSnapshot(const PageSnapshot& shot, const uint8_t keepE[kEVariableCount]) {
    ScenarioNumber = shot.scenarioNumber;
    std::memcpy(BackgroundPages, shot.backgrounds, sizeof BackgroundPages);
    std::memcpy(CharacterLayers, shot.layers, sizeof CharacterLayers);
    g_transitionActive = shot.transitionActive;
    g_moveActive = shot.moveActive;
    g_transitionTime = shot.transitionTime;
    g_transitionLevel = shot.transitionLevel;
    g_move = shot.move;
    MessageLayerVisible = shot.messageLayerVisible;
    std::memcpy(ChoiceRecords, shot.choices, sizeof ChoiceRecords);
    g_choiceCount = shot.choiceCount;
    ChoicesPresent = shot.choicesPresent;
    LinkMode = shot.linkMode;
    for (int i = 0; i < kEVariableCount; ++i)
        if (!keepE || !keepE[i]) EVariables[i] = shot.e[i];
    std::memcpy(SVariables, shot.s, sizeof SVariables);
    // The sound switch is the player's, not the story's.
    SVariables[kVarSoundOn] = g_soundMuted ? 0 : 1;
    SavePoint = shot.savePoint;
    std::memcpy(SavePointLabel, shot.savePointLabel, sizeof SavePointLabel);
    g_randomSeed = shot.randomSeed;
    ShowScenePictures();

    // The music that played when the page began goes on, or comes back from its start.
    g_bgmNo = shot.bgmNo;
    const int32_t playing = CurrentMusic();
    if (shot.musicSounding != playing) {
        if (shot.musicSounding >= 0) StartMusic(shot.musicSounding);
        else StopSound(playing);
    }

    ScriptRunning = shot.scriptRunning;
    ScriptWaiting = shot.scriptWaiting;
    g_scriptHeld = shot.scriptHeld;
    WaitIconFrame = 0;

    // The page last, from the scenario's own text: the page on screen is dropped, not kept.
    RestoreScenarioText();
    g_backlog.pendingChosenLine = -1;
    PageIndex = 0;
    RemovedCount = 0;
    ScenarioPos = ScenarioText + shot.scenarioOffset;
    FillPage();
}

const PageSnapshot* EntrySnapshot(int32_t entry) {
    const int32_t at = EntryRingIndex(entry);
    if (at == -1) return &g_rollback.current;
    return at >= 0 ? &g_rollback.pages[at] : nullptr;
}

bool TakeHistoryBack(PageSnapshot* out) {
    const int32_t entry = g_backlog.goBackEntry;
    g_backlog.goBackEntry = -1;
    const PageSnapshot* shot = EntrySnapshot(entry);
    if (!shot || !shot->offered) return false;
    *out = *shot;
    DropEntriesFrom(entry);
    CloseBacklog();
    return true;
}
