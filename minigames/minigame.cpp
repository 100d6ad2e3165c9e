// minigame.cpp -- what the three escape scenes share: dispatch, picture sets, captions and
// the random generator.
#include "minigames/minigame.h"

#include <cstdio>

#include "app/frame.h"
#include "gfx/fonts.h"
#include "gfx/images.h"
#include "minigames/corridor.h"
#include "minigames/crate.h"
#include "minigames/key_ring.h"
#include "script/variables.h"

uint32_t g_randomSeed;
Quad CaptionBarQuad;
PlatRect CaptionRect;
char Captions[kCaptionCount][kCaptionSize];

namespace {

// Game text is compiled as code page 932, so these literals are the bytes the game shows.
const char* const kCaptionTexts[kCaptionCount] = {
    "左クリック…木箱から出る",
    "鍵束アイコン…鍵束を選択、マウスを載せると赤くなる鍵…トゥリがここの鍵だと思う鍵、左クリック…決定",
    "左クリック…前へ進む",
};

// Loads one picture into an emptied slot; false (after the message) when it cannot.
bool LoadSetPicture(PlatTexture** slot, const char* path) {
    *slot = LoadPictureTexture(path);
    return *slot != nullptr;
}

}  // namespace

uint32_t NextRandom() {
    g_randomSeed = g_randomSeed * 48828125u + 1u;
    return g_randomSeed;
}

void MiniGameFrame() {
    switch (SVariables[0]) {
        case 1: CrateFrame(); break;
        case 2: KeyRingFrame(); break;
        case 3: CorridorFrame(); break;
        case 31: SilenceFootsteps(); break;
        default: break;
    }
}

void LoadMiniGameImages(int32_t n) {
    if (n < 1 || n > 3) return;
    ReleaseSceneImagesKeepCurrent();
    // A set loaded twice would otherwise leak the first textures; releasing it first also
    // leaves the slots after a failed picture empty, as on a first load.
    ReleaseMiniGameImages(n);
    switch (n) {
        case 1:
            LoadSetPicture(&MiniGame1Tex, ".\\CG\\slg1-0.tis");
            break;
        case 2: {
            const char* const paths[4] = {".\\CG\\slg2-0.tis", ".\\CG\\slg2-1.tis", ".\\CG\\slg2-2.tis",
                                          ".\\CG\\slg2-3.tis"};
            for (int i = 0; i < 4; ++i)
                if (!LoadSetPicture(&MiniGame2Tex[i], paths[i])) return;
            break;
        }
        case 3:
            for (int i = 0; i < 2; ++i) {
                char path[256];
                std::snprintf(path, sizeof path, ".\\CG\\slg3-%d.tis", i);
                if (!LoadSetPicture(&MiniGame3Tex[i], path)) return;
            }
            break;
    }
}

void ReleaseMiniGameImages(int32_t n) {
    switch (n) {
        case 1: ReleaseMiniGame1Images(); break;
        case 2: ReleaseMiniGame2Images(); break;
        case 3: ReleaseMiniGame3Images(); break;
        default: break;
    }
}

void DrawMiniGame() {
    switch (g_frameNo) {
        case ModeMiniGame1: DrawCrate(); break;
        case ModeMiniGame2: DrawKeyRing(); break;
        case ModeMiniGame3: DrawCorridor(); break;
        default: break;
    }
}

void PrepareCaptions() {
    SetQuad(&CaptionBarQuad, 120, 0, 560, 800, 600, 0, 0, 64, 64);
    CaptionRect = PlatRect{20, 563, 780, 597};
    for (int i = 0; i < kCaptionCount; ++i) std::snprintf(Captions[i], kCaptionSize, "%s", kCaptionTexts[i]);
}

void PrepareMiniGames() {
    PrepareCaptions();
    PrepareCrate();
    PrepareKeyRing();
    PrepareCorridor();
}

void DrawCaption(int n, bool withBar) {
    if (n < 1 || n > kCaptionCount) return;
    if (withBar) DrawQuad(BlackTex, &CaptionBarQuad);
    DrawText(SmallFont, Captions[n - 1], -1, CaptionRect.left, CaptionRect.top, CaptionRect.right,
             CaptionRect.bottom, kFormatRightLine, 0xFFFFFFFFu);
}
