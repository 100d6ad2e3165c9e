// story_start.cpp -- the story screen's preparation frame.
#include "screens/story_start.h"

#include "common/game_state.h"
#include "audio/sound.h"
#include "gfx/quad.h"
#include "minigames/minigame.h"
#include "script/choices.h"
#include "script/layers.h"
#include "script/message_window.h"
#include "script/reading.h"
#include "script/rollback.h"
#include "script/save_point.h"
#include "screens/save_file.h"
#include "screens/startup.h"
#include "screens/title.h"
#include "script/scenario.h"
#include "script/variables.h"

void ClearStoryState() {
    CharsPerLine = kCharsPerLine;
    LinesPerWindow = kLinesPerWindow;
    // Choices or a fade of the story left with F1 must not hold the next game.
    ClearChoices();
    g_transitionActive = 0;
    g_moveActive = 0;
    // Nor may the figures of its last fade and slide, or its save point, reach into the next.
    g_transitionTime = 0;
    g_transitionLevel = 0.0f;
    g_move = MoveState{};
    SavePoint = SavePointRecord{};
    SavePointLabel[0] = 0;
    g_randomSeed = g_frameStartTime;
    ScenarioNumber = 0;
    ForePage().imageNumber = 0;
    BackPage().imageNumber = 0;
    for (CharacterLayer& l : CharacterLayers) {
        SetQuad(&l.quad, 255, 0, 0, 0, 0, 0, 0, 64, 64);
        l.visible = 0;
    }
    for (int32_t& e : EVariables) e = 0;
    g_bgmNo = -1;
}

void ResetStoryState() {
    ClearStoryState();
    LoadScenario();
    ReadPersistentVariables();
}

void GoBackInHistory() {
    PageSnapshot shot;
    if (!TakeHistoryBack(&shot)) return;
    int32_t now[kEVariableCount];
    uint8_t keep[kEVariableCount];
    for (int i = 0; i < kEVariableCount; ++i) {
        now[i] = EVariables[i];
        keep[i] = IsPersistentVariable(i) ? 1 : 0;
    }
    ClearStoryState();
    for (int i = 0; i < kEVariableCount; ++i)
        if (keep[i]) EVariables[i] = now[i];
    ApplyPageSnapshot(shot, keep);
    DisarmAuto();
}

void StartStory() {
    FinishStartUp();
    RunStartUpStep(kStepStoryScreen);
    // The menu's own step shows the sound button that fits the mute state.
    PlaceMenuButtons(255, 0);
    // A game loaded from the title picks its music up again; a new game starts silent.
    if (g_bgmNo >= 0) StartMusic(g_bgmNo);
    PrepareMiniGames();
    g_frameNo = ModeStory;
    SVariables[kVarMiniGame] = kMiniGameNone;
    // The first page begins now, with the scene set and the escape scenes prepared.
    RetakePageSnapshot();
}
