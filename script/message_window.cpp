// message_window.cpp -- the message window (the menu buttons come with the window's menu).
#include "script/message_window.h"

#include <cstring>

#include "common/game_state.h"
#include "gfx/input_state.h"
#include "audio/sound.h"
#include "gfx/fonts.h"
#include "gfx/images.h"
#include "script/scenario.h"
#include "script/tags.h"
#include "script/variables.h"

int32_t WaitIconFrame;

namespace {
void ChangeModeOnly(uint8_t mode) { g_frameNo = mode; }
}  // namespace

// Until a slot screen installs its opener, asking for the load or save screen only sets g_frameNo
// to that mode and draws nothing new.
void (*g_openSlotScreen)(uint8_t mode) = ChangeModeOnly;
uint8_t MessageLayerVisible = 1;
uint8_t MenuHover;
int32_t g_clickIconX, g_clickIconY;
MenuButton g_menuButtons[kMenuButtonCount];
Quad g_messageWindowQuad;
Quad g_clickIconQuad;

namespace {

// The buttons along the strip under the text, right to left.
struct ButtonPlace {
    float left, top, right, bottom;
};
// Record 0, the strip picture, spans the whole 800 x 600 screen. Records 1-5 sit in the 20-pixel
// band from y 580 to 600, in the header's order: hide, load, save, sound off, sound on.
const ButtonPlace kButtonPlaces[kMenuButtonCount] = {
    {0, 0, 800, 600}, {744, 580, 792, 600}, {668, 580, 732, 600},
    {592, 580, 656, 600}, {492, 580, 580, 600}, {392, 580, 480, 600},
};

// Each button picture is 64 pixels tall, in three rows. SetButtonState picks row `state` as a
// texture fraction: state 1 gives rows 1/3 to 2/3.
constexpr float kThird = 64.0f / 3.0f;

void SetButtonState(MenuButton& b, int state) {
    SetQuadRows(&b.quad, kThird * float(state) / 64.0f, kThird * float(state + 1) / 64.0f);
}

}  // namespace

// Column 3, row 1 gives x = 50 + 72 = 122 and y = 440 + 32 = 472.
void PlaceClickIcon() {
    g_clickIconX = kMessageLeft + kCharWidth * TextColumn;
    g_clickIconY = kMessageTop + kLineHeight * TextRow;
    SetQuadRect(&g_clickIconQuad, float(g_clickIconX), float(g_clickIconY), float(g_clickIconX + 32),
                float(g_clickIconY + 32));
}

void PlaceMenuButtons(int soundOffAlpha, int soundOnAlpha) {
    for (int i = 0; i < kMenuButtonCount; ++i) {
        const ButtonPlace& p = kButtonPlaces[i];
        const int alpha = i == 4 ? soundOffAlpha : i == 5 ? soundOnAlpha : 255;
        // The strip picture maps its whole 64-pixel height, and each button maps its first row
        // only.
        SetQuad(&g_menuButtons[i].quad, alpha, p.left, p.top, p.right, p.bottom, 0, 0, 64, i == 0 ? 64.0f : kThird);
    }
}

void TagLayopt(int32_t length) {
    TagText tag;
    OpenTag(&tag, length);
    // Only a "visible" token is acted on, and its value is the token after it. Values other than
    // true or false leave the window as it was, and a later "visible" in the same tag wins.
    while (const char* name = NextToken(&tag, TagDelimiters)) {
        if (std::strcmp(name, "visible") != 0) continue;
        const char* value = NextToken(&tag, TagDelimiters);
        if (!value) break;
        if (std::strcmp(value, "true") == 0) MessageLayerVisible = 1;
        if (std::strcmp(value, "false") == 0) MessageLayerVisible = 0;
    }
}

void MenuFrame() {
    if (!MessageLayerVisible) return;
    MenuHover = 0;
    // Index 0 is the strip picture, not a button.
    for (int i = 1; i < kMenuButtonCount; ++i) {
        MenuButton& b = g_menuButtons[i];
        SetButtonState(b, 0);
        // Only one sound button shows at a time: "off" while sound plays, "on" while muted.
        if (i == 4) SetQuadAlpha(&b.quad, g_soundMuted ? 0 : 255);
        if (i == 5) SetQuadAlpha(&b.quad, g_soundMuted ? 255 : 0);
        if (!HitTest(&g_input.pointQuad.quad, &b.quad)) {
            b.outsideLastFrame = 1;
            continue;
        }
        SetButtonState(b, 1);
        // outsideLastFrame makes the hover sound play once, on entry, not every frame the pointer
        // rests.
        if (b.outsideLastFrame) PlayEffect(kSoundHover);
        b.outsideLastFrame = 0;
        if (LeftPressed()) {
            SetButtonState(b, 0);
            PlayEffect(kSoundMenuSelect);
            switch (i) {
                case 1: MessageLayerVisible = MessageLayerVisible ? 0 : 1; break;
                case 2: g_openSlotScreen(ModeLoad); break;
                case 3: g_openSlotScreen(ModeSave); break;
                case 4:
                    // The hidden button still passes the hit test, so this check keeps a click on
                    // it from toggling the sound. The script variable mirrors the switch.
                    if (!g_soundMuted) {
                        ToggleSoundMute();
                        SVariables[kVarSoundOn] = 0;
                    }
                    break;
                case 5:
                    if (g_soundMuted) {
                        ToggleSoundMute();
                        SVariables[kVarSoundOn] = 1;
                    }
                    break;
            }
        }
        // Keeps a click on a button from also resuming the script.
        MenuHover = 1;
    }
}

void DrawMessageText() {
    const char* page = reinterpret_cast<const char*>(TextPage);
    const int n = PageIndex;
    if (n <= 0) return;
    // The text is drawn twice, in black 2 pixels lower right, then in white. Only the first
    // PageIndex bytes are drawn.
    DrawText(MessageFont, page, n, kMessageLeft + 2, kMessageTop + 2, kMessageRight + 2, kMessageBottom + 2,
             kFormatMessage, 0xFF000000u);
    DrawText(MessageFont, page, n, kMessageLeft, kMessageTop, kMessageRight, kMessageBottom, kFormatMessage,
             0xFFFFFFFFu);
}
