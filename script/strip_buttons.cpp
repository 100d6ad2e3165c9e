// strip_buttons.cpp -- the strip's buttons for the preferences, the history, skip and auto.
// Each does what its key does (the history's wheel, Ctrl, A); they work whenever the window
// shows, also while text is typing, unlike the window's own menu.
#include "script/strip_buttons.h"

#include "audio/sound.h"
#include "common/game_state.h"
#include "common/texts.h"
#include "gfx/fonts.h"
#include "gfx/images.h"
#include "gfx/input_state.h"
#include "script/backlog.h"
#include "script/message_window.h"
#include "script/reading.h"
#include "script/variables.h"

StripButton g_stripButtons[kStripButtonCount];
uint8_t g_stripSkip;

namespace {
void OpenNothing(uint8_t) {}
}  // namespace

void (*g_openPreferences)(uint8_t returnMode) = OpenNothing;

namespace {

// Edge to edge from the strip's left end; the SKIP and AUTO marks follow at x 246.
constexpr float kStripTop = 580, kStripBottom = 600, kStripLeft = 8, kStripButtonWidth = 56;

const char* const kStripLabels[kStripButtonCount] = {kTextPreferencesButton, kTextHistoryButton, kTextSkipButton,
                                                      kTextAutoButton};

enum { kRowNormal, kRowHover, kRowPressed };

bool s_placed;

void PlaceStripButtons() {
    for (int i = 0; i < kStripButtonCount; ++i) {
        const float left = kStripLeft + kStripButtonWidth * float(i);
        SetQuad(&g_stripButtons[i].quad, 255, left, kStripTop, left + kStripButtonWidth, kStripBottom, 0, 0, 64,
                64.0f / 3.0f);
    }
    s_placed = true;
}

void SetRow(StripButton& b, int row) { SetQuadRows(&b.quad, float(row) / 3.0f, float(row + 1) / 3.0f); }

// A toggle that is on shows pressed, under the pointer or not.
bool ShownOn(int i) {
    if (i == kStripSkip) return g_stripSkip != 0;
    if (i == kStripAuto) return g_reading.autoOn != 0;
    return false;
}

void Press(int i) {
    switch (i) {
        case kStripPreferences: g_openPreferences(ModeStory); break;
        case kStripHistory:
            if (!g_backlog.open) {
                OpenBacklog();
                DisarmAuto();
            }
            break;
        case kStripSkip: g_stripSkip = g_stripSkip ? 0 : 1; break;
        case kStripAuto: ToggleAuto(); break;
        default: break;
    }
}

}  // namespace

void StripFrame() {
    if (g_frameNo != ModeStory) {
        g_stripSkip = 0;
        return;
    }
    if (!s_placed) PlaceStripButtons();
    // Skipping by the button ends where skipping could not go on this frame.
    if (g_stripSkip && SkipWanted() && !g_reading.skipping) g_stripSkip = 0;
    if (KeyPressed(kKeyP)) {
        g_openPreferences(ModeStory);
        return;
    }
    if (!MessageLayerVisible) return;
    for (int i = 0; i < kStripButtonCount; ++i) {
        StripButton& b = g_stripButtons[i];
        SetRow(b, ShownOn(i) ? kRowPressed : kRowNormal);
        if (!HitTest(&g_input.pointQuad.quad, &b.quad)) {
            b.outsideLastFrame = 1;
            continue;
        }
        if (!ShownOn(i)) SetRow(b, kRowHover);
        if (b.outsideLastFrame) PlayEffect(kSoundHover);
        b.outsideLastFrame = 0;
        MenuHover = 1;
        if (g_frameNo == ModeStory && LeftPressed()) {
            PlayEffect(kSoundMenuSelect);
            Press(i);
            SetRow(b, ShownOn(i) ? kRowPressed : kRowNormal);
        }
    }
}

void MuteKey() {
    if (!KeyPressed(kKeyM)) return;
    ToggleSoundMute();
    SVariables[kVarSoundOn] = g_soundMuted ? 0 : 1;
}

void DrawStripButtons() {
    if (!s_placed) PlaceStripButtons();
    for (int i = 0; i < kStripButtonCount; ++i) {
        const StripButton& b = g_stripButtons[i];
        if (PlatTexture* picture = PreferencesPicture(kPicStripPreferences + i)) {
            DrawQuad(picture, &b.quad);
            continue;
        }
        // Without its picture the button is its name on a dark plate.
        Quad plate = b.quad;
        SetQuadAlpha(&plate, ShownOn(i) ? 220 : 160);
        DrawQuad(BlackTex, &plate);
        const int left = int(b.quad.v[0].x + 0.5f);
        DrawText(SmallFont, kStripLabels[i], -1, left, int(kStripTop), left + int(kStripButtonWidth), int(kStripBottom),
                 kFormatCentredLine, 0xFFE8D4A8u);
    }
}
