// layers.cpp -- [image], [trans], [move], [gameover] and [reset]: the scene behind the text.
#include "script/layers.h"

#include <cstring>
#include <utility>

#include "common/game_state.h"
#include "audio/sound.h"
#include "gfx/images.h"
#include "script/choices.h"
#include "script/gallery.h"
#include "script/scenario.h"
#include "script/tags.h"

// Two background pages. In [image], page=fore writes index 0 and page=back writes index 1; a fade
// swaps the two pages' pictures when it finishes.
BackgroundPage BackgroundPages[2];
CharacterLayer CharacterLayers[kCharacterLayerCount];
uint8_t g_transitionActive;
uint8_t g_moveActive;
int32_t g_transitionTime;
float g_transitionLevel;
MoveState g_move;

namespace {

bool ValidBackground(int32_t n) { return n >= 0 && n < kBackgroundCount; }
bool ValidCharacter(int32_t n) { return n >= 0 && n < kCharacterCount; }

// What the other visible layers show: their pictures must stay when one layer changes.
int OtherLayersShown(int layer, int32_t shown[kCharacterLayerCount]) {
    int n = 0;
    for (int i = 0; i < kCharacterLayerCount; ++i)
        if (i != layer && CharacterLayers[i].visible) shown[n++] = CharacterLayers[i].imageNumber;
    return n;
}

}  // namespace

void TagImage(int32_t length) {
    TagText tag;
    OpenTag(&tag, length);
    const char* number = NextToken(&tag, TagDelimiters);
    // The first token after the tag name is the picture number; without one, the tag shows picture
    // 0.
    const int32_t n = number ? ReadNumber(number) : 0;
    bool base = false;
    int32_t layer = 0, left = 0, top = 0, page = 0;
    while (const char* name = NextToken(&tag, TagDelimiters)) {
        const char* value = nullptr;
        if (std::strcmp(name, "layer") == 0 && (value = NextToken(&tag, TagDelimiters))) {
            base = std::strcmp(value, "base") == 0;
            if (!base) layer = ReadNumber(value);
        } else if (std::strcmp(name, "left") == 0 && (value = NextToken(&tag, TagDelimiters))) {
            left = ReadNumber(value);
        } else if (std::strcmp(name, "top") == 0 && (value = NextToken(&tag, TagDelimiters))) {
            top = ReadNumber(value);
        } else if (std::strcmp(name, "pos") == 0 && (value = NextToken(&tag, TagDelimiters))) {
            // Thirds of the room left beside the picture, in unsigned arithmetic.
            const uint32_t w = ValidCharacter(n) ? CharacterTable[n].width : 0;
            // Worked example: a picture 200 wide leaves d = 600. Center puts left at 300, left
            // puts it at 300 - 200 = 100, and right puts it at 200 + 300 = 500.
            const uint32_t d = 800u - w;
            if (std::strcmp(value, "center") == 0) left = int32_t(d >> 1);
            else if (std::strcmp(value, "left") == 0) left = int32_t((d >> 1) - d / 3);
            else if (std::strcmp(value, "right") == 0) left = int32_t(d / 3 + (d >> 1));
        } else if (std::strcmp(name, "page") == 0 && (value = NextToken(&tag, TagDelimiters))) {
            // Any other page value keeps the page chosen before, or the fore page if none was
            // given.
            if (std::strcmp(value, "back") == 0) page = 1;
            else if (std::strcmp(value, "fore") == 0) page = 0;
        }
    }
    if (base) {
        // Numbers outside the table show nothing rather than reading past it.
        if (!ValidBackground(n)) return;
        BackgroundPage& p = BackgroundPages[page];
        // The old picture is released only when it is neither the new one nor the one on the other
        // page, so a fade between two pages can reuse it.
        const int32_t shown[2] = {n, BackgroundPages[1 - page].imageNumber};
        ReleaseBackgroundUnlessShown(p.imageNumber, shown, 2);
        p.imageNumber = n;
        EnsureBackground(n);
        // Backgrounds shown this way reach the gallery record; picture 0 passes ValidBackground,
        // but NoteBackgroundSeen ignores it.
        NoteBackgroundSeen(n);
        SetQuadRect(&p.quad, 0, 0, float(BackgroundTable[n].width), float(BackgroundTable[n].height));
        return;
    }
    if (layer < 0 || layer >= kCharacterLayerCount || !ValidCharacter(n)) return;
    CharacterLayer& l = CharacterLayers[layer];
    // A hidden layer's old number is not released here. A visible layer's picture is kept when
    // another layer or the new picture still uses it.
    if (l.visible) {
        int32_t shown[kCharacterLayerCount];
        const int count = OtherLayersShown(layer, shown);
        shown[count] = n;
        ReleaseCharacterUnlessShown(l.imageNumber, shown, count + 1);
    }
    // When the picture cannot be loaded, the layer keeps its old number and quad.
    if (!EnsureCharacter(n)) return;
    const ImageEntry& e = CharacterTable[n];
    SetQuad(&l.quad, 255, float(left), float(top), float(left) + float(e.width), float(top) + float(e.height), 0, 0,
            64, 64);
    l.imageNumber = n;
    l.visible = 1;
}

void TagTrans(int32_t length) {
    TagText tag;
    OpenTag(&tag, length);
    while (const char* name = NextToken(&tag, TagDelimiters)) {
        if (std::strcmp(name, "time") == 0) {
            if (const char* value = NextToken(&tag, TagDelimiters)) g_transitionTime = ReadNumber(value);
        }
    }
    // The fore page starts fully opaque and the script waits until FinishTransition clears
    // ScriptWaiting. Without a time attribute, the last fade's time is used again.
    g_transitionLevel = 255.0f;
    g_transitionActive = 1;
    ScriptWaiting = 1;
}

void TransitionStep() {
    SetQuadAlpha(&ForePage().quad, int(g_transitionLevel));
    SetQuadAlpha(&BackPage().quad, int(255.0f - g_transitionLevel));
    // A time of 0 or less ends the fade in one frame instead of dividing by it.
    const float step = g_transitionTime > 0 ? 255.0f / float(g_transitionTime) * 1000.0f / 60.0f : 256.0f;
    g_transitionLevel -= step;
    if (g_transitionLevel < 0.0f) FinishTransition();
}

void FinishTransition() {
    const int32_t n = ForePage().imageNumber;
    ForePage().imageNumber = BackPage().imageNumber;
    BackPage().imageNumber = n;
    // Only the positions swap, not the texture coordinates. The alphas are then set so that the
    // picture faded in is the opaque fore page.
    for (int i = 0; i < 4; ++i) {
        std::swap(ForePage().quad.v[i].x, BackPage().quad.v[i].x);
        std::swap(ForePage().quad.v[i].y, BackPage().quad.v[i].y);
    }
    SetQuadAlpha(&ForePage().quad, 255);
    SetQuadAlpha(&BackPage().quad, 0);
    g_transitionActive = 0;
    ScriptWaiting = 0;
}

void TagMove(int32_t length) {
    TagText tag;
    OpenTag(&tag, length);
    while (const char* name = NextToken(&tag, TagDelimiters)) {
        const char* value = nullptr;
        if (std::strcmp(name, "time") == 0 && (value = NextToken(&tag, TagDelimiters))) g_move.time = ReadNumber(value);
        else if (std::strcmp(name, "x") == 0 && (value = NextToken(&tag, TagDelimiters))) g_move.x = float(ReadNumber(value));
        else if (std::strcmp(name, "y") == 0 && (value = NextToken(&tag, TagDelimiters))) g_move.y = float(ReadNumber(value));
    }
    // x and y are the slide's totals, kept from the last [move] when they are left out. Only the
    // totals done so far are reset.
    g_move.doneX = 0.0f;
    g_move.doneY = 0.0f;
    g_moveActive = 1;
    ScriptWaiting = 1;
}

void MoveStep() {
    bool complete;
    if (g_move.time <= 0) {
        complete = true;  // no time to spread the slide over: it lands at once
    } else {
        // Worked example: x = 300 over time 1000 moves the fore page 5 pixels a call, so the slide
        // takes 60 calls.
        const float sx = g_move.x / float(g_move.time) * 1000.0f / 60.0f;
        const float sy = g_move.y / float(g_move.time) * 1000.0f / 60.0f;
        TranslateQuad(&ForePage().quad, sx, sy, 0.0f);
        g_move.doneX += sx;
        g_move.doneY += sy;
        complete = sy >= 0.0f ? (g_move.x <= g_move.doneX && g_move.y <= g_move.doneY)
                              : (g_move.x >= g_move.doneX && g_move.y >= g_move.doneY);
    }
    if (complete) FinishMove();
}

void FinishMove() {
    const int32_t n = ForePage().imageNumber;
    const float w = ValidBackground(n) ? float(BackgroundTable[n].width) : 800.0f;
    const float h = ValidBackground(n) ? float(BackgroundTable[n].height) : 600.0f;
    // The page lands exactly at the target, dropping any overshoot the float steps built up. An
    // image number outside the table, such as -1, falls back to 800 by 600.
    SetQuadRect(&ForePage().quad, g_move.x, g_move.y, g_move.x + w, g_move.y + h);
    g_moveActive = 0;
    ScriptWaiting = 0;
}

void GameOver(int32_t n) {
    // Every background texture is dropped first, so only the game-over picture is loaded again
    // below.
    for (ImageEntry& e : BackgroundTable) ReleaseTexture(&e.texture);
    ForePage().imageNumber = n;
    // The picture fills the screen even after a slide or in the middle of a fade.
    SetQuad(&ForePage().quad, 255, 0, 0, 800, 600, 0, 0, 64, 64);
    // Hiding the back page and clearing both flags ends a fade or slide that was still running.
    SetQuadAlpha(&BackPage().quad, 0);
    g_transitionActive = 0;
    g_moveActive = 0;
    // Shown with the size kept in the table; a picture that will not load is not reported.
    EnsureBackground(n, false);
    NoteBackgroundSeen(n);
    StopAllSounds();
    // The game-over screen counts its frames from zero.
    g_gameOverFrames = 0;
    // Only the escape failure's picture has a sound; the other slot is one nothing fills.
    PlayEffect(n == kCaughtBackground ? kSoundGameOver : kSoundGameOverOther);
    g_frameNo = ModeGameOver;
}

void ResetStory() {
    ClearChoices();
    ReleaseMiniGameImages(1);
    ReleaseMiniGameImages(2);
    ReleaseMiniGameImages(3);
    // The fore page is left with no picture, which FinishMove treats as an 800 by 600 screen.
    ForePage().imageNumber = -1;
    ReleaseScene();
    g_frameNo = ModeTitleInit;
}
