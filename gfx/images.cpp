// images.cpp -- loading and releasing the texture slots and the picture tables.
#include "gfx/images.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "common/texts.h"
#include "gfx/tis.h"

// The system set's slots are null until their image step or the title prefetch fills them, and
// null again after ReleaseSystemImages.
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
// These are filled by LoadMiniGameImages and emptied by the release for their set's number.
PlatTexture* MiniGame1Tex;
PlatTexture* MiniGame2Tex[4];
PlatTexture* MiniGame3Tex[2];

// Width and height are read once by ReadSceneSizes; a texture is loaded only on demand by
// EnsureBackground or EnsureCharacter and is dropped by ReleaseScene or the release-unless-shown
// calls.
ImageEntry BackgroundTable[kBackgroundCount];
ImageEntry CharacterTable[kCharacterCount];
// These are filled by LoadExtrasImages and emptied by ReleaseExtrasImages.
PlatTexture* ExtrasScreenTex;
PlatTexture* ExtrasFrameTex;
PlatTexture* ExtrasLockedTex;
PlatTexture* ExtrasTrackTex;
// Shrunk backgrounds made by EnsureThumbnail; index 0 is never filled, and all are released with
// the extras pictures.
PlatTexture* ThumbnailTable[kBackgroundCount];

namespace {

// Paths are Shift-JIS; the number is plain decimal.
void FormatPath(char out[256], const char* pattern, int n) { std::snprintf(out, 256, pattern, n); }

// Loads into a slot; false (after the message) when the picture could not be made.
bool LoadSlot(PlatTexture** slot, const char* path) {
    *slot = LoadPictureTexture(path);
    return *slot != nullptr;
}

// A pattern without "%d" ignores the number: {".\\CG\\white.tis", 0} formats to the path as
// written.
bool LoadNumberedSlot(PlatTexture** slot, const char* pattern, int n) {
    char path[256];
    FormatPath(path, pattern, n);
    return LoadSlot(slot, path);
}

}  // namespace

// Sizes, textures and thumbnails all build a background's path here, so they name the same file.
void BackgroundPath(int n, char out[256]) { FormatPath(out, kPathBackgroundPattern, n); }
void CharacterPath(int n, char out[256]) { FormatPath(out, kPathCharacterPattern, n); }

// The file is read and turned into a texture. On failure the path is the message's text under
// kTextPictureNotLoaded, or silent when reportFailure is false.
PlatTexture* LoadPictureTexture(const char* sjisPath, bool reportFailure) {
    uint8_t* data = nullptr;
    size_t length = 0;
    PlatTexture* texture = nullptr;
    if (LoadTisFile(sjisPath, &data, &length)) {
        texture = PlatCreateTexture(data, length);
        // The file's bytes are freed whether or not a texture came of them.
        FreeTisFile(data);
    }
    if (!texture) {
        if (reportFailure) PlatMessageBox(sjisPath, kTextPictureNotLoaded);
        return nullptr;
    }
    char utf8[256];
    // A path that does not convert (a negative result) leaves the texture unnamed, but it is still
    // returned.
    if (PlatSjisToUtf8(sjisPath, std::strlen(sjisPath), utf8, sizeof utf8) >= 0) PlatSetTextureName(texture, utf8);
    return texture;
}

// Only the picture's size is read and no texture is made; on failure the entry keeps the size it
// had, which is 0 for a table never filled.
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

// An empty slot is left alone, and the slot is null afterwards, so a second call releases nothing.
void ReleaseTexture(PlatTexture** slot) {
    if (*slot) PlatReleaseTexture(*slot);
    *slot = nullptr;
}

namespace {

// The system image set in its loading order. The scene-size step reads the sizes of the
// character pictures and backgrounds; every other step makes one texture.
struct ImageStep {
    // Null marks the scene-size step.
    PlatTexture** slot;
    const char* pattern;  // "%d" takes the index
    int index;
};
// ContinueSystemImages runs these one per call in this order; the scene sizes come after BlackTex
// and before TextWindowTex.
const ImageStep kImageSteps[] = {
    {&TitleTex[0], kPathTitlePattern, 0},
    {&TitleTex[1], kPathTitlePattern, 1},
    {&StartButtonTex[0], ".\\CG\\startBtn%d.tis", 0},
    {&StartButtonTex[1], ".\\CG\\startBtn%d.tis", 1},
    {&StartButtonTex[2], ".\\CG\\startBtn%d.tis", 2},
    {&LoadScreenTex, ".\\CG\\loadSysBck.tis", 0},
    {&SaveScreenTex, ".\\CG\\saveSysBck.tis", 0},
    {&ReturnButtonTex, ".\\CG\\solSysBckBtn.tis", 0},
    {&SlotFrameTex, ".\\CG\\solSysHvr.tis", 0},
    {&LoadingTex[0], kPathLoadingPattern, 0},
    {&LoadingTex[1], kPathLoadingPattern, 1},
    {&LoadingTex[2], kPathLoadingPattern, 2},
    {&LoadingTex[3], kPathLoadingPattern, 3},
    {&MenuButtonTex[0], ".\\CG\\advMn%d.tis", 0},
    {&MenuButtonTex[1], ".\\CG\\advMn%d.tis", 1},
    {&MenuButtonTex[2], ".\\CG\\advMn%d.tis", 2},
    {&MenuButtonTex[3], ".\\CG\\advMn%d.tis", 3},
    {&MenuButtonTex[4], ".\\CG\\advMn%d.tis", 4},
    {&MenuButtonTex[5], ".\\CG\\advMn%d.tis", 5},
    {&WhiteTex, ".\\CG\\white.tis", 0},
    {&BlackTex, ".\\CG\\black.tis", 0},
    {nullptr, nullptr, 0},  // the scene sizes
    {&TextWindowTex, kPathTextWindow, 0},
    {&CursorTex, ".\\CG\\cursor.tis", 0},
    {&ClickTex, ".\\CG\\click.tis", 0},
    {&ChoiceTex, kPathChoice, 0},
};
constexpr int kImageStepCount = int(sizeof kImageSteps / sizeof kImageSteps[0]);

// Until StartSystemImages sets this to 0, ContinueSystemImages does nothing and returns false.
int s_nextImageStep = kImageStepCount;  // nothing under way until the set is started
// Once set, no further step runs until StartSystemImages clears it.
bool s_imageSetFailed;

// Every table number is tried: a picture the folder lacks keeps size 0 and shows as nothing.
void ReadSceneSizes() {
    char path[256];
    // ReadPictureInfo's result is ignored, so a missing file never fails the step; this step
    // always returns true.
    for (int i = 0; i < kCharacterCount; ++i) {
        CharacterPath(i, path);
        ReadPictureInfo(path, &CharacterTable[i]);
    }
    // Background 0 has no file, so it is given the full 800 by 600 screen.
    BackgroundTable[0].width = 800;
    BackgroundTable[0].height = 600;
    for (int i = 1; i < kBackgroundCount; ++i) {
        BackgroundPath(i, path);
        ReadPictureInfo(path, &BackgroundTable[i]);
    }
}

bool RunImageStep(const ImageStep& step) {
    if (!step.slot) {
        ReadSceneSizes();
        return true;
    }
    if (*step.slot) return true;  // made early for the title's first frame
    return LoadNumberedSlot(step.slot, step.pattern, step.index);
}

}  // namespace

namespace {

// The title's first frame shows only these; the rest of the set follows a picture a frame.
PlatTexture** const kTitlePictures[] = {&TitleTex[0], &StartButtonTex[0], &StartButtonTex[1], &StartButtonTex[2],
                                        &CursorTex};
constexpr int kTitlePictureCount = int(sizeof kTitlePictures / sizeof kTitlePictures[0]);
// The start-up job writes these; they are read only after StartSystemImages has waited for that
// job.
PlatPicture* s_decoded[kTitlePictureCount];  // decoded by the start-up job, waiting for a texture

// This finds the step that owns the slot and formats its pattern. For example, &StartButtonTex[1]
// gives ".\\CG\\startBtn1.tis". It returns false for a slot no step names.
bool TitlePicturePath(int i, char path[256]) {
    for (const ImageStep& step : kImageSteps)
        if (step.slot == kTitlePictures[i]) {
            FormatPath(path, step.pattern, step.index);
            return true;
        }
    return false;
}

// Runs on the start-up job: reads and decodes, touches no texture and shows no message.
void DecodeTitlePictures() {
    // A file that cannot be read leaves its entry null, and StartSystemImages then loads that
    // picture the ordinary way.
    for (int i = 0; i < kTitlePictureCount; ++i) {
        char path[256];
        uint8_t* data = nullptr;
        size_t length = 0;
        if (TitlePicturePath(i, path) && LoadTisFile(path, &data, &length)) {
            s_decoded[i] = PlatDecodePicture(data, length);
            FreeTisFile(data);
        }
    }
}

}  // namespace

// This must come before StartSystemImages, which waits for this job before it uses what the job
// decoded.
void PrefetchTitlePictures() { PlatStartBackgroundJob(DecodeTitlePictures); }

void StartSystemImages() {
    s_nextImageStep = 0;
    s_imageSetFailed = false;
    // s_decoded is written by the job, so it is read only after the job has ended.
    PlatWaitBackgroundJob();
    // A picture that fails here is left for its own turn in the order, which reports it.
    for (int i = 0; i < kTitlePictureCount; ++i) {
        PlatTexture** slot = kTitlePictures[i];
        char path[256];
        // A slot that is already filled, or has no path, keeps its texture, and the decoded copy
        // is freed.
        if (*slot || !TitlePicturePath(i, path)) {
            PlatFreePicture(s_decoded[i]);
        } else if (s_decoded[i]) {
            *slot = PlatTextureFromPicture(s_decoded[i]);
            char utf8[256];
            if (*slot && PlatSjisToUtf8(path, std::strlen(path), utf8, sizeof utf8) >= 0) PlatSetTextureName(*slot, utf8);
        } else {
            *slot = LoadPictureTexture(path, false);
        }
        // Each decoded picture is handed on or freed exactly once, and the entry is cleared for a
        // later prefetch.
        s_decoded[i] = nullptr;
    }
}

// One step runs per call. With the 26 steps listed, the call that runs the last step returns
// false, as does every call after a failure or after the end.
bool ContinueSystemImages() {
    if (s_imageSetFailed || s_nextImageStep >= kImageStepCount) return false;
    // Any picture that fails ends the loading: the slots after it stay empty.
    if (!RunImageStep(kImageSteps[s_nextImageStep++])) {
        s_imageSetFailed = true;
        return false;
    }
    // False here also means the last step has just succeeded, not only that loading stopped.
    return s_nextImageStep < kImageStepCount;
}

// Every slot of kImageSteps is emptied, and the scene tables are left alone. The step counter is
// not reset, so nothing reloads without StartSystemImages.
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

namespace {

// Loads one picture into an emptied slot; false (after the message) when it cannot.
bool LoadSetPicture(PlatTexture** slot, const char* path) {
    *slot = LoadPictureTexture(path);
    return *slot != nullptr;
}

}  // namespace

void LoadMiniGameImages(int32_t n, int32_t keepBackground) {
    // A number outside 1 to 3 changes nothing, and the scene is not released either.
    if (n < 1 || n > 3) return;
    // Every character texture and every background except keepBackground is released before the
    // set is loaded.
    ReleaseScene(keepBackground);
    // A set loaded twice would otherwise leak the first textures; releasing it first also
    // leaves the slots after a failed picture empty, as on a first load.
    ReleaseMiniGameImages(n);
    switch (n) {
        case 1:
            // A failure leaves MiniGame1Tex null after the message.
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
                // The path is built from the index, so i = 1 gives ".\\CG\\slg3-1.tis".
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
        // Any other number releases nothing.
        default: break;
    }
}

void ReleaseMiniGame1Images() { ReleaseTexture(&MiniGame1Tex); }

void ReleaseMiniGame2Images() {
    for (PlatTexture*& t : MiniGame2Tex) ReleaseTexture(&t);
}

void ReleaseMiniGame3Images() {
    for (PlatTexture*& t : MiniGame3Tex) ReleaseTexture(&t);
}

void LoadExtrasImages() {
    const struct {
        PlatTexture** slot;
        const char* path;
    } kPictures[] = {{&ExtrasScreenTex, ".\\CG\\extraSysBck.tis"},
                     {&ExtrasFrameTex, ".\\CG\\extraThumb.tis"},
                     {&ExtrasLockedTex, ".\\CG\\extraLocked.tis"},
                     {&ExtrasTrackTex, ".\\CG\\extraTrack.tis"}};
    // Thumbnails are released here too, so each entry to the extras screen makes them again.
    ReleaseExtrasImages();
    for (const auto& p : kPictures)
        if (!LoadSetPicture(p.slot, p.path)) return;
}

void ReleaseExtrasImages() {
    for (PlatTexture** slot : {&ExtrasScreenTex, &ExtrasFrameTex, &ExtrasLockedTex, &ExtrasTrackTex}) ReleaseTexture(slot);
    for (PlatTexture*& t : ThumbnailTable) ReleaseTexture(&t);
}

// Only 1 to kBackgroundCount-1 are accepted. A thumbnail already made is reused whatever width and
// height are asked, so the first size asked is the one kept.
bool EnsureThumbnail(int32_t n, int width, int height) {
    if (n <= 0 || n >= kBackgroundCount) return false;
    if (ThumbnailTable[n]) return true;
    char path[256];
    BackgroundPath(n, path);
    uint8_t* data = nullptr;
    size_t length = 0;
    // Failures here show no message; the slot stays null, so a later call tries again.
    if (!LoadTisFile(path, &data, &length)) return false;
    PlatPicture* picture = PlatDecodePicture(data, length);
    FreeTisFile(data);
    // A failed decode or shrink leaves the slot null and the call returns false.
    ThumbnailTable[n] = PlatTextureFromPicture(PlatShrinkPicture(picture, width, height));
    char utf8[256];
    if (ThumbnailTable[n] && PlatSjisToUtf8(path, std::strlen(path), utf8, sizeof utf8) >= 0)
        PlatSetTextureName(ThumbnailTable[n], utf8);
    return ThumbnailTable[n] != nullptr;
}

namespace {

// The texture is loaded once per entry and kept until released. An index out of range gives false
// without a message.
bool EnsureEntry(ImageEntry* table, int32_t count, int32_t n, const char* pattern, bool report) {
    if (n < 0 || n >= count) return false;
    ImageEntry& e = table[n];
    if (e.texture) return true;
    char path[256];
    FormatPath(path, pattern, n);
    e.texture = LoadPictureTexture(path, report);
    return e.texture != nullptr;
}

// An index that is out of range or listed in shown is kept. With shown {3, 5}, n = 5 is kept and n
// = 4 is released.
void ReleaseUnlessShown(ImageEntry* table, int32_t count, int32_t n, const int32_t* shown, int shownCount) {
    if (n < 0 || n >= count) return;
    for (int i = 0; i < shownCount; ++i)
        if (shown[i] == n) return;
    ReleaseTexture(&table[n].texture);
}

}  // namespace

bool EnsureBackground(int32_t n, bool report) {
    // Background 0 is "no picture": there is no file to load and nothing to report.
    return n != 0 && EnsureEntry(BackgroundTable, kBackgroundCount, n, kPathBackgroundPattern, report);
}

// Unlike backgrounds, character 0 is an ordinary picture with a file.
bool EnsureCharacter(int32_t n, bool report) {
    return EnsureEntry(CharacterTable, kCharacterCount, n, kPathCharacterPattern, report);
}

void ReleaseBackgroundUnlessShown(int32_t n, const int32_t* shown, int shownCount) {
    ReleaseUnlessShown(BackgroundTable, kBackgroundCount, n, shown, shownCount);
}

void ReleaseCharacterUnlessShown(int32_t n, const int32_t* shown, int shownCount) {
    ReleaseUnlessShown(CharacterTable, kCharacterCount, n, shown, shownCount);
}

// A keepBackground outside the table, such as -1, releases every background; every character
// texture is released either way.
void ReleaseScene(int32_t keepBackground) {
    for (int i = 0; i < kBackgroundCount; ++i)
        if (i != keepBackground) ReleaseTexture(&BackgroundTable[i].texture);
    for (ImageEntry& e : CharacterTable) ReleaseTexture(&e.texture);
}

// This returns null for an index out of range or for a picture not loaded yet; it never loads.
PlatTexture* BackgroundTexture(int32_t n) {
    return n >= 0 && n < kBackgroundCount ? BackgroundTable[n].texture : nullptr;
}

PlatTexture* CharacterTexture(int32_t n) {
    return n >= 0 && n < kCharacterCount ? CharacterTable[n].texture : nullptr;
}

// ---- the preferences screen's pictures and the buttons that open it ----

namespace {

// The order here is fixed by the "which" index that PreferencesPicture takes.
const char* const kPreferencesPicturePaths[kPreferencesPictureCount] = {
    ".\\CG\\prefSysBck.tis", ".\\CG\\prefOpt.tis", ".\\CG\\prefKnob.tis", ".\\CG\\prefFocus.tis",
    ".\\CG\\advMn6.tis",     ".\\CG\\advMn7.tis",  ".\\CG\\advMn8.tis",   ".\\CG\\advMn9.tis",
    ".\\CG\\startBtn3.tis",
};
PlatTexture* s_preferencesPictures[kPreferencesPictureCount];
// A picture is tried once, without a message, so a missing file is not read again on each call.
uint8_t s_preferencesPictureTried[kPreferencesPictureCount];

}  // namespace

PlatTexture* PreferencesPicture(int which) {
    if (which < 0 || which >= kPreferencesPictureCount) return nullptr;
    if (!s_preferencesPictureTried[which]) {
        s_preferencesPictureTried[which] = 1;
        s_preferencesPictures[which] = LoadPictureTexture(kPreferencesPicturePaths[which], false);
    }
    return s_preferencesPictures[which];
}

void ReleasePreferencesPictures() {
    for (int i = 0; i < kPreferencesPictureCount; ++i) {
        ReleaseTexture(&s_preferencesPictures[i]);
        // The tried flags are cleared, so the next PreferencesPicture call loads the picture
        // again.
        s_preferencesPictureTried[i] = 0;
    }
}
