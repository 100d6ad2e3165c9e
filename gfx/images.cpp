// images.cpp -- loading and releasing the texture slots and the picture tables.
#include "gfx/images.h"

#include <cstdio>
#include <cstring>

#include "gfx/tis.h"
#include "script/layers.h"

PlatTexture* TitleTex[2];
PlatTexture* StartButtonTex[3];
PlatTexture* LoadScreenTex;
PlatTexture* SaveScreenTex;
PlatTexture* ReturnButtonTex;
PlatTexture* SlotFrameTex;
PlatTexture* LoadingTex[4];
PlatTexture* MenuButtonTex[6];
PlatTexture* WhiteTex;
PlatTexture* BlackTex;
PlatTexture* TextWindowTex;
PlatTexture* CursorTex;
PlatTexture* ClickTex;
PlatTexture* ChoiceTex;
PlatTexture* MiniGame1Tex;
PlatTexture* MiniGame2Tex[4];
PlatTexture* MiniGame3Tex[2];

ImageEntry BackgroundTable[kBackgroundCount];
ImageEntry CharacterTable[kCharacterCount];

namespace {

// Game text is compiled as code page 932, so these literals are the bytes the game uses.
const char kTitlePattern[] = ".\\CG\\タイトル%d.tis";
const char kLoadingPattern[] = ".\\CG\\ロード%d.tis";
const char kBackgroundPattern[] = ".\\CG\\背景%d.tis";
const char kCharacterPattern[] = ".\\CG\\立ち絵%d.tis";
const char kTextWindowPath[] = ".\\CG\\テキスト背景.tis";
const char kChoicePath[] = ".\\CG\\選択背景.tis";
const char kLoadFailedCaption[] = "読み込み失敗";

// Paths are Shift-JIS; the number is plain decimal.
void FormatPath(char out[256], const char* pattern, int n) { std::snprintf(out, 256, pattern, n); }

// Loads into a slot; false (after the message) when the picture could not be made.
bool LoadSlot(PlatTexture** slot, const char* path) {
    *slot = LoadPictureTexture(path, nullptr);
    return *slot != nullptr;
}

bool LoadNumberedSlot(PlatTexture** slot, const char* pattern, int n) {
    char path[256];
    FormatPath(path, pattern, n);
    return LoadSlot(slot, path);
}

}  // namespace

void BackgroundPath(int n, char out[256]) { FormatPath(out, kBackgroundPattern, n); }
void CharacterPath(int n, char out[256]) { FormatPath(out, kCharacterPattern, n); }

PlatTexture* LoadPictureTexture(const char* sjisPath, ImageEntry* info, bool reportFailure) {
    uint8_t* data = nullptr;
    size_t length = 0;
    PlatTexture* texture = nullptr;
    if (LoadTisFile(sjisPath, &data, &length)) {
        texture = PlatCreateTexture(data, length);
        FreeTisFile(data);
    }
    if (!texture) {
        if (reportFailure) PlatMessageBox(sjisPath, kLoadFailedCaption);
        return nullptr;
    }
    char utf8[256];
    if (PlatSjisToUtf8(sjisPath, std::strlen(sjisPath), utf8, sizeof utf8) >= 0) PlatSetTextureName(texture, utf8);
    if (info) {
        int w = 0, h = 0;
        PlatTextureSize(texture, &w, &h);
        info->width = uint32_t(w);
        info->height = uint32_t(h);
    }
    return texture;
}

bool ReadPictureInfo(const char* sjisPath, ImageEntry* entry) {
    uint8_t* data = nullptr;
    size_t length = 0;
    if (!LoadTisFile(sjisPath, &data, &length)) return false;
    int w = 0, h = 0;
    bool ok = PlatImageInfo(data, length, &w, &h);
    FreeTisFile(data);
    if (ok) {
        entry->width = uint32_t(w);
        entry->height = uint32_t(h);
    }
    return ok;
}

void ReleaseTexture(PlatTexture** slot) {
    if (*slot) PlatReleaseTexture(*slot);
    *slot = nullptr;
}

void LoadSystemImages() {
    // Any picture that fails ends the loading: the slots after it stay empty.
    for (int i = 0; i < 2; ++i)
        if (!LoadNumberedSlot(&TitleTex[i], kTitlePattern, i)) return;
    for (int i = 0; i < 3; ++i)
        if (!LoadNumberedSlot(&StartButtonTex[i], ".\\CG\\startBtn%d.tis", i)) return;
    if (!LoadSlot(&LoadScreenTex, ".\\CG\\loadSysBck.tis")) return;
    if (!LoadSlot(&SaveScreenTex, ".\\CG\\saveSysBck.tis")) return;
    if (!LoadSlot(&ReturnButtonTex, ".\\CG\\solSysBckBtn.tis")) return;
    if (!LoadSlot(&SlotFrameTex, ".\\CG\\solSysHvr.tis")) return;
    for (int i = 0; i < 4; ++i)
        if (!LoadNumberedSlot(&LoadingTex[i], kLoadingPattern, i)) return;
    for (int i = 0; i < 6; ++i)
        if (!LoadNumberedSlot(&MenuButtonTex[i], ".\\CG\\advMn%d.tis", i)) return;
    if (!LoadSlot(&WhiteTex, ".\\CG\\white.tis")) return;
    if (!LoadSlot(&BlackTex, ".\\CG\\black.tis")) return;
    char path[256];
    for (int i = 0; i < 5; ++i) {
        CharacterPath(i, path);
        ReadPictureInfo(path, &CharacterTable[i]);
    }
    BackgroundTable[0].width = 800;
    BackgroundTable[0].height = 600;
    for (int i = 1; i <= 14; ++i) {
        BackgroundPath(i, path);
        ReadPictureInfo(path, &BackgroundTable[i]);
    }
    BackgroundPath(48, path);
    ReadPictureInfo(path, &BackgroundTable[48]);
    if (!LoadSlot(&TextWindowTex, kTextWindowPath)) return;
    if (!LoadSlot(&CursorTex, ".\\CG\\cursor.tis")) return;
    if (!LoadSlot(&ClickTex, ".\\CG\\click.tis")) return;
    LoadSlot(&ChoiceTex, kChoicePath);
}

void ReleaseSystemImages() {
    for (PlatTexture*& t : TitleTex) ReleaseTexture(&t);
    for (PlatTexture*& t : LoadingTex) ReleaseTexture(&t);
    ReleaseTexture(&TextWindowTex);
    ReleaseTexture(&CursorTex);
    ReleaseTexture(&ClickTex);
    ReleaseTexture(&ChoiceTex);
    ReleaseTexture(&WhiteTex);
    ReleaseTexture(&BlackTex);
    for (PlatTexture*& t : StartButtonTex) ReleaseTexture(&t);
    ReleaseTexture(&LoadScreenTex);
    ReleaseTexture(&SaveScreenTex);
    ReleaseTexture(&ReturnButtonTex);
    ReleaseTexture(&SlotFrameTex);
    for (PlatTexture*& t : MenuButtonTex) ReleaseTexture(&t);
}

void ReleaseMiniGame1Images() { ReleaseTexture(&MiniGame1Tex); }

void ReleaseMiniGame2Images() {
    for (PlatTexture*& t : MiniGame2Tex) ReleaseTexture(&t);
}

void ReleaseMiniGame3Images() {
    for (PlatTexture*& t : MiniGame3Tex) ReleaseTexture(&t);
}

void ReleaseSceneImagesKeepCurrent() {
    for (int i = 0; i < kBackgroundCount; ++i)
        if (i != ForePage().imageNumber) ReleaseTexture(&BackgroundTable[i].texture);
    for (ImageEntry& e : CharacterTable) ReleaseTexture(&e.texture);
}

void ReleaseSceneImages() {
    for (ImageEntry& e : BackgroundTable) ReleaseTexture(&e.texture);
    for (ImageEntry& e : CharacterTable) ReleaseTexture(&e.texture);
}
