// slot_screens.cpp -- the load and save screens and the buttons they share with the title;
// loading a slot during play and bringing the scene's pictures back afterwards.
#include "screens/slot_screens.h"

#include "common/game_state.h"
#include "common/texts.h"
#include "gfx/input_state.h"
#include "audio/sound.h"
#include "gfx/fonts.h"
#include "gfx/images.h"
#include "minigames/minigame.h"
#include "screens/story_start.h"
#include "script/choices.h"
#include "script/layers.h"
#include "script/message_window.h"
#include "script/read_record.h"
#include "script/rollback.h"
#include "script/save_point.h"
#include "script/scenario.h"
#include "script/variables.h"

SlotScreenRecord SlotScreen;


namespace {

// The slots step diagonally down the screen: thumbnail and frame, then the date below.
const PlatRect kSlotPlaces[kSaveSlotCount] = {{64, 128, 256, 272}, {304, 240, 496, 384}, {544, 352, 736, 496}};
const PlatRect kDatePlaces[kSaveSlotCount] = {{60, 280, 260, 305}, {300, 392, 500, 417}, {540, 505, 740, 530}};
const PlatRect kBackPlace = {520, 40, 752, 88};

void DrawDate(const SlotEntry& s) {
    const PlatRect& r = s.textRect;
    DrawText(SmallFont, s.damaged ? kTextSlotDamaged : s.date, -1, r.left, r.top, r.right, r.bottom,
             kFormatCentredLine, 0xFFFFFFFFu);
}

// Back to the story where it was: the script did not run meanwhile.
void LeaveToStory() {
    PlayEffect(kSoundReturn);
    ReloadSceneImages();
    g_frameNo = ModeStory;
}

}  // namespace

void OpenSlotScreen(uint8_t mode) {
    WriteReadRecord();
    ReadSlotList();
    g_frameNo = mode;
}

void SetUpSlotScreen() {
    SetQuad(&SlotScreen.background, 255, 0, 0, 800, 600, 0, 0, 64, 64);
    for (int k = 0; k < kSaveSlotCount; ++k) {
        SlotEntry& s = SlotScreen.slots[k];
        const PlatRect& r = kSlotPlaces[k];
        SetQuad(&s.thumbnail, 255, float(r.left), float(r.top), float(r.right), float(r.bottom), 0, 0, 64, 64);
        SetQuad(&s.frame, 255, float(r.left), float(r.top), float(r.right), float(r.bottom), 0, 0, 64, 64 / 3.0f);
        s.textRect = kDatePlaces[k];
    }
    const PlatRect& b = kBackPlace;
    SetQuad(&SlotScreen.back.quad, 255, float(b.left), float(b.top), float(b.right), float(b.bottom), 0, 128 / 3.0f, 64,
            64);
}

void LoadScreenFrame() {
    for (int k = 0; k < kSaveSlotCount; ++k) {
        SlotEntry& s = SlotScreen.slots[k];
        if (!s.used) continue;  // an empty slot neither lights up nor reacts
        if (ButtonStep(&s.frame, &s.hoverFlag, kThreeFrames)) {
            StopSound(kSoundTitleMusic);
            PlayEffect(kSoundLoad);
            RestoreGame(k);
            g_frameNo = ModeStory;
        }
    }
    if (ButtonStep(&SlotScreen.back.quad, &SlotScreen.back.hoverFlag, kBackButtonFrames)) LeaveToStory();
}

void SaveScreenFrame() {
    for (int k = 0; k < kSaveSlotCount; ++k) {
        SlotEntry& s = SlotScreen.slots[k];
        if (ButtonStep(&s.frame, &s.hoverFlag, kThreeFrames)) {
            StopSound(kSoundTitleMusic);
            PlayEffect(kSoundSave);
            WriteSave(SavePointLabel, k);
            ReadSlotList();  // the new date and thumbnail show at once
        }
    }
    if (ButtonStep(&SlotScreen.back.quad, &SlotScreen.back.hoverFlag, kBackButtonFrames)) LeaveToStory();
}

void DrawLoadList() {
    DrawQuad(LoadScreenTex, &SlotScreen.background);
    for (const SlotEntry& s : SlotScreen.slots) {
        // A slot that could not be read says so rather than passing for an empty one.
        if (s.damaged) DrawDate(s);
        if (!s.used) continue;
        DrawQuad(BackgroundTexture(s.thumbnailNumber), &s.thumbnail);
        DrawQuad(SlotFrameTex, &s.frame);
        DrawDate(s);
    }
    DrawQuad(ReturnButtonTex, &SlotScreen.back.quad);
}

void DrawSlotScreen() {
    if (g_frameNo != ModeSave) {
        DrawLoadList();
        return;
    }
    DrawQuad(SaveScreenTex, &SlotScreen.background);
    for (const SlotEntry& s : SlotScreen.slots) {
        if (s.used) {
            DrawQuad(BackgroundTexture(s.thumbnailNumber), &s.thumbnail);
            DrawDate(s);
        } else if (s.damaged) {
            DrawDate(s);
        }
        DrawQuad(SlotFrameTex, &s.frame);
    }
    DrawQuad(ReturnButtonTex, &SlotScreen.back.quad);
}

void RestoreGame(int slot) {
    ForePage().imageNumber = -1;
    ReleaseScene(ForePage().imageNumber);
    ReleaseMiniGame1Images();
    ReleaseMiniGame2Images();
    ReleaseMiniGame3Images();
    // A load is a new story with the slot's data read over it.
    ResetStoryState();
    LoadSlot(slot);
    if (g_soundMuted) {
        PlaceMenuButtons(0, 255);
        SVariables[kVarSoundOn] = 0;
    } else {
        PlaceMenuButtons(255, 0);
        SVariables[kVarSoundOn] = 1;
    }
    if (g_bgmNo >= 0) StartMusic(g_bgmNo);
    PrepareMiniGames();
    SVariables[kVarMiniGame] = kMiniGameNone;
    // The loaded page begins now, with the slot's scene set.
    RetakePageSnapshot();
}

void ReloadSceneImages() {
    ReleaseScene();
    for (const BackgroundPage& p : BackgroundPages) EnsureBackground(p.imageNumber, false);
    // Every visible layer, not only the first five: a picture on a higher layer must not
    // come back as a bare quad.
    for (const CharacterLayer& l : CharacterLayers)
        if (l.visible) EnsureCharacter(l.imageNumber, false);
}
