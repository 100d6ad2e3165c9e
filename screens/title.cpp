// title.cpp -- the title screen and its sub-screens: buttons, slot list, loading picture and
// the erase question.
#include "screens/title.h"

#include <cstdio>
#include <initializer_list>

#include "common/game_state.h"
#include "common/texts.h"
#include "gfx/input_state.h"
#include "audio/sound.h"
#include "gfx/fonts.h"
#include "gfx/images.h"
#include "minigames/minigame.h"
#include "screens/extras.h"
#include "screens/preferences.h"
#include "screens/save_file.h"
#include "screens/slot_screens.h"
#include "screens/startup.h"
#include "screens/story_start.h"
#include "script/choices.h"
#include "script/gallery.h"
#include "script/layers.h"
#include "script/message_window.h"
#include "script/read_record.h"
#include "script/scenario.h"
#include "script/variables.h"

int32_t TitleState;
TitleButton TitleButtons[kTitleButtonCount];

namespace {

enum { StartButton, LoadButton, ThirdButton };

const PlatRect kButtonPlaces[kTitleButtonCount] = {{184, 522, 408, 586}, {408, 522, 632, 586}, {288, 496, 536, 568}};
// The third picture has four frames; its last quarter is never shown.
const ButtonFrames kFourFrames = {0.0f, 0.25f, 0.25f, 0.5f, 0.5f, 0.75f};

const PlatRect kEraseTextPlace = {0, 280, 800, 320};
const PlatRect kLoadMessagePlace = {500, 580, 800, 600};

Quad s_fullScreen;
Quad s_loadingOverlays[3];
Quad s_eraseBand;
char s_eraseQuestion[128];
char s_eraseNotice[64];
char s_loadMessage[128];
uint32_t s_loadStart;
int32_t s_erasedCounter;

void SetButtonFrame(TitleButton& b, const ButtonFrames& f) { SetQuadRows(&b.quad, f.normal0, f.normal1); }

void LoadTitleResources() {
    BeginStartUp();
    SetQuad(&s_fullScreen, 255, 0, 0, 800, 600, 0, 0, 64, 64);
    for (Quad& q : s_loadingOverlays) SetQuad(&q, 255, 0, 0, 800, 600, 0, 0, 64, 64);
    SetSizedQuad(&g_input.pointQuad, 0, 0, 1, 1, 0, 0, 64, 64);
    SVariables[kVarSoundOn] = 1;
    s_erasedCounter = 0;
    SetQuad(&s_eraseBand, 127, 0, 250, 800, 350, 0, 0, 64, 64);
    std::snprintf(s_eraseQuestion, sizeof s_eraseQuestion, "%s", kTextEraseQuestion);
    std::snprintf(s_eraseNotice, sizeof s_eraseNotice, "%s", kTextErased);
    for (int i = 0; i < kTitleButtonCount; ++i) {
        const PlatRect& r = kButtonPlaces[i];
        SetQuad(&TitleButtons[i].quad, 255, float(r.left), float(r.top), float(r.right), float(r.bottom), 0, 0, 64, 64);
        SetButtonFrame(TitleButtons[i], i == ThirdButton ? kFourFrames : kThreeFrames);
    }
    TitleButtons[StartButton].hoverFlag = 0;
    SetUpSlotScreen();
}

// ---- the preferences button, right of the load button and clear of the medallion ----

constexpr PlatRect kPreferencesButtonPlace = {664, 534, 784, 574};
TitleButton s_preferencesButton;

void PreferencesButtonStep() {
    TitleButton& b = s_preferencesButton;
    const PlatRect& r = kPreferencesButtonPlace;
    SetQuad(&b.quad, 255, float(r.left), float(r.top), float(r.right), float(r.bottom), 0, 0, 64, 64);
    const bool pressed = ButtonStep(&b.quad, &b.hoverFlag, kThreeFrames);
    if (pressed) PlayEffect(kSoundClick);
    if (pressed || KeyPressed(kKeyP)) OpenPreferences(ModeTitle);
}

void DrawPreferencesButton() {
    const TitleButton& b = s_preferencesButton;
    if (PlatTexture* picture = PreferencesPicture(kPicTitlePreferences)) {
        DrawQuad(picture, &b.quad);
        return;
    }
    // Without its picture the button is its name on a dark plate.
    const PlatRect& r = kPreferencesButtonPlace;
    Quad plate;
    SetQuad(&plate, 160, float(r.left), float(r.top), float(r.right), float(r.bottom), 0, 0, 64, 64);
    DrawQuad(BlackTex, &plate);
    DrawText(Font20, kTextPreferencesButton, -1, r.left, r.top, r.right, r.bottom, kFormatCentredLine, 0xFFE8D4A8u);
}

bool ThirdButtonShown() { return AnyEndingReached(); }

// The medallion is a disc in the middle of its picture; the rest of its rectangle is clear and
// shows the two buttons under it.
constexpr float kMedallionX = 412.0f, kMedallionY = 532.0f, kMedallionRadius = 29.0f;

bool PointerOnMedallion() {
    // The pointer's pixel, from the hit box the buttons are tested with.
    const ScreenVertex* p = g_input.pointQuad.quad.v;
    const float dx = p[2].x + 0.5f - kMedallionX, dy = p[0].y + 0.5f - kMedallionY;
    return dx * dx + dy * dy <= kMedallionRadius * kMedallionRadius;
}

// Where buttons overlap, the one drawn last (on top) alone takes the pointer: the medallion,
// then the load button (which meets the start button at x 408), then start.
int ButtonUnderPointer() {
    if (ThirdButtonShown() && PointerOnMedallion()) return ThirdButton;
    for (int i : {LoadButton, StartButton})
        if (HitTest(&g_input.pointQuad.quad, &TitleButtons[i].quad)) return i;
    return -1;
}

void MainStep() {
    const int over = ButtonUnderPointer();
    TitleButton& start = TitleButtons[StartButton];
    if (ButtonStepOver(&start.quad, &start.hoverFlag, kThreeFrames, over == StartButton)) StartNewGame();
    TitleButton& load = TitleButtons[LoadButton];
    if (ButtonStepOver(&load.quad, &load.hoverFlag, kThreeFrames, over == LoadButton)) {
        PlayEffect(kSoundClick);
        ReadSlotList();
        TitleState = TitleLoadList;
    }
    TitleButton& third = TitleButtons[ThirdButton];
    if (ThirdButtonShown()) {
        third.quad.v[0].u = third.quad.v[3].u = 0.0f;
        third.quad.v[1].u = third.quad.v[2].u = 1.0f;
        if (ButtonStepOver(&third.quad, &third.hoverFlag, kFourFrames, over == ThirdButton)) {
            PlayEffect(kSoundClick);
            OpenExtras();
        }
    } else {
        // Hidden: one texel of the picture's corner, never tested.
        for (ScreenVertex& v : third.quad.v) v.u = v.v = 0.0f;
    }
    if (RightPressed()) {
        PlayEffect(kSoundEraseAsk);
        TitleState = TitleEraseConfirm;
    }
    PreferencesButtonStep();
}

void SlotListStep() {
    for (int k = 0; k < kSaveSlotCount; ++k) {
        SlotEntry& s = SlotScreen.slots[k];
        if (!s.used) continue;
        if (ButtonStep(&s.frame, &s.hoverFlag, kThreeFrames)) {
            StopSound(kSoundTitleMusic);
            PlayEffect(kSoundLoad);
            LoadSlot(k);
            std::snprintf(s_loadMessage, sizeof s_loadMessage, kTextLastSaveNote, g_lastSaveDate);
            s_loadStart = g_frameStartTime;
            TitleState = TitleLoading;
        }
    }
    if (ButtonStep(&SlotScreen.back.quad, &SlotScreen.back.hoverFlag, kBackButtonFrames)) {
        PlayEffect(kSoundReturn);
        TitleState = TitleMain;
    }
}

void EraseStep() {
    if (LeftPressed() && !RightPressed()) {
        // Only a file that was really reset is announced as erased.
        if (WriteSave(kEraseWord, -1)) {
            // All saves gone: the extras start again from nothing too.
            ClearGalleryRecord();
            // What was read goes with the saves: skip stops at every page again.
            EraseReadRecord();
            PlayEffect(kSoundErased);
            TitleState = TitleErased;
        } else {
            TitleState = TitleMain;
        }
    }
    if (RightPressed()) TitleState = TitleMain;
}

void DrawEraseScreen(const char* text) {
    DrawQuad(TitleTex[1], &s_fullScreen);
    DrawQuad(BlackTex, &s_eraseBand);
    const PlatRect& r = kEraseTextPlace;
    DrawText(MediumFont, text, -1, r.left, r.top, r.right, r.bottom, kFormatCentredLine, 0xFFFFFFFFu);
}

}  // namespace

void EnterTitle() {
    // Until the first story start, every entry is a first entry (as the design has it).
    if (!g_startUpSteps[kStepStoryScreen].done) LoadTitleResources();
    ResetStoryState();
    // A scene left with F1 keeps its loops (breathing, footsteps) going otherwise.
    StopAllSounds();
    StartMusic(kSoundTitleMusic);
    TitleState = TitleMain;
    g_input.leftDown = 0;
    g_input.rightDown = 0;
    SetSizedQuad(&g_input.cursorQuad, 0, 0, 16, 32, 0, 0, 64, 64);
    g_frameNo = ModeTitle;
}

void TitleFrame() {
    // A press may open a screen that needs what is still loading.
    if (LeftPressed() || RightPressed() || TitleState != TitleMain) FinishStartUp();
    ContinueStartUp();
    switch (TitleState) {
        case TitleMain: MainStep(); break;
        case TitleLoadList: SlotListStep(); break;
        case TitleLoading:
            // Unsigned difference: the clock wraps at 32 bits (every 49.7 days of uptime).
            if (g_frameStartTime - s_loadStart > kLoadingMillis) g_frameNo = ModeStoryInit;
            break;
        case TitleEraseConfirm: EraseStep(); break;
        case TitleErased:
            if (++s_erasedCounter > kErasedFrames) {
                s_erasedCounter = 0;
                TitleState = TitleMain;
            }
            break;
        default: break;
    }
}

void UpdateTitlePointer() {
    PlaceCursor();
    LatchButtons();
    // A click here only starts the script; the right button has no action.
    if (g_input.leftDown) {
        if (g_input.leftUpLatch && MessageLayerVisible) {
            ScriptRunning = 1;
            WaitIconFrame = 0;
        }
        g_input.leftUpLatch = 0;
    } else {
        g_input.leftUpLatch = 1;
    }
    g_input.rightUpLatch = g_input.rightDown ? 0 : 1;
}

void DrawTitle() {
    switch (TitleState) {
        case TitleMain:
            DrawQuad(TitleTex[0], &s_fullScreen);
            for (int i = 0; i < kTitleButtonCount; ++i) DrawQuad(StartButtonTex[i], &TitleButtons[i].quad);
            DrawPreferencesButton();
            break;
        case TitleLoadList: DrawLoadList(); break;
        case TitleLoading: {
            DrawQuad(LoadingTex[0], &s_fullScreen);
            for (int i = 0; i < 3; ++i)
                if (EVariables[kVarEndingFirst + i] == 1) DrawQuad(LoadingTex[i + 1], &s_loadingOverlays[i]);
            const PlatRect& r = kLoadMessagePlace;
            DrawText(SmallFont, s_loadMessage, -1, r.left, r.top, r.right, r.bottom, kFormatMessage, 0xFFFFFFFFu);
            break;
        }
        case TitleEraseConfirm: DrawEraseScreen(s_eraseQuestion); break;
        case TitleErased: DrawEraseScreen(s_eraseNotice); break;
        default: break;
    }
    if (!g_sysCursorVisible) DrawQuad(CursorTex, &g_input.cursorQuad.quad);
}

void StartNewGame() {
    StopSound(kSoundTitleMusic);
    PlayEffect(kSoundStart);
    g_frameNo = ModeStoryInit;
}
