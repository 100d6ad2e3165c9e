// images.h -- the game's fixed texture slots and the background and character-picture tables.
// Owned by the image set; filled on the first title frame, released at shutdown or when a
// screen or tag says so. An empty slot is null.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// A numbered picture: its texture (null while not loaded) and its size from the file.
struct ImageEntry {
    PlatTexture* texture;
    uint32_t width;
    uint32_t height;
};

constexpr int kBackgroundCount = 50;
constexpr int kCharacterCount = 13;

extern PlatTexture* TitleTex[2];
extern PlatTexture* StartButtonTex[3];
extern PlatTexture* LoadScreenTex;
extern PlatTexture* SaveScreenTex;
extern PlatTexture* ReturnButtonTex;
extern PlatTexture* SlotFrameTex;
extern PlatTexture* LoadingTex[4];
extern PlatTexture* MenuButtonTex[6];
extern PlatTexture* WhiteTex;
extern PlatTexture* BlackTex;
extern PlatTexture* TextWindowTex;
extern PlatTexture* CursorTex;
extern PlatTexture* ClickTex;
extern PlatTexture* ChoiceTex;
extern PlatTexture* MiniGame1Tex;
extern PlatTexture* MiniGame2Tex[4];
extern PlatTexture* MiniGame3Tex[2];

extern ImageEntry BackgroundTable[kBackgroundCount];
extern ImageEntry CharacterTable[kCharacterCount];

// The extras screen's pictures and the gallery's small copies of the backgrounds (by number),
// there only while that screen is open.
extern PlatTexture* ExtrasScreenTex;  // background, headings and niches baked in
extern PlatTexture* ExtrasFrameTex;   // frame over a seen thumbnail: normal, hover, pressed
extern PlatTexture* ExtrasLockedTex;  // a gallery cell not seen yet
extern PlatTexture* ExtrasTrackTex;   // music room buttons: a column a track, three states
extern PlatTexture* ThumbnailTable[kBackgroundCount];

// Loads a picture file into a texture; on failure shows the path with "読み込み失敗"
// (unless told not to) and returns null. Picture tables keep the sizes they were given at start.
PlatTexture* LoadPictureTexture(const char* sjisPath, bool reportFailure = true);
// Reads only the size of a picture file into the entry; false when it cannot be read.
bool ReadPictureInfo(const char* sjisPath, ImageEntry* entry);
// Releases a slot when it holds a texture and empties it; harmless on an empty slot.
void ReleaseTexture(PlatTexture** slot);

// The system image set, in its order, spread over frames (the start-up table runs it): Start
// makes the title's own pictures (decoded by the prefetch) at once; each Continue loads the
// next picture, false once nothing remains. Any picture that fails ends the set with one
// message, the slots after it left empty.
void StartSystemImages();
bool ContinueSystemImages();
// Decodes the title's own pictures on a helper thread while the window opens.
void PrefetchTitlePictures();
void ReleaseSystemImages();
// [createtx N]: loads picture set N (1 to 3) after releasing the scene's pictures but the
// background shown; other numbers do nothing.
void LoadMiniGameImages(int32_t n, int32_t keepBackground);
// [releasetx N]: releases what [createtx N] loaded; other numbers do nothing.
void ReleaseMiniGameImages(int32_t n);
void ReleaseMiniGame1Images();
void ReleaseMiniGame2Images();
void ReleaseMiniGame3Images();
// The extras screen's four pictures, each failure named as for any picture. Release also
// drops every thumbnail.
void LoadExtrasImages();
void ReleaseExtrasImages();
// Background n averaged down to width x height into its ThumbnailTable slot, unless one is
// there; false when n has no picture or it cannot be made (not reported: the cell stays bare).
bool EnsureThumbnail(int32_t n, int width, int height);
// The scene's pictures, backgrounds and characters by number, are loaded and released here
// alone. Ensure loads picture n into its table entry unless it is there already (the entry
// keeps the size it was given at start); false when n is outside the table, is background 0
// (no picture) or cannot be made, which is said with "読み込み失敗" when report is set.
bool EnsureBackground(int32_t n, bool report = true);
bool EnsureCharacter(int32_t n, bool report = true);
// Releases picture n unless one of the numbers still shown elsewhere is n.
void ReleaseBackgroundUnlessShown(int32_t n, const int32_t* shown, int shownCount);
void ReleaseCharacterUnlessShown(int32_t n, const int32_t* shown, int shownCount);
// Every background and character picture, but the background numbered keepBackground.
void ReleaseScene(int32_t keepBackground = -1);

// The texture of background or character picture n; null outside the tables or while not loaded.
PlatTexture* BackgroundTexture(int32_t n);
PlatTexture* CharacterTexture(int32_t n);

// Formats the Shift-JIS path of background or character picture n into out (256 bytes).
void BackgroundPath(int n, char out[256]);
void CharacterPath(int n, char out[256]);

// ---- the preferences screen, the strip's buttons for it and the reading aids, and the
// title's button for it: pictures loaded on first use ----

enum PreferencesPictureId : int {
    kPicPrefBackground,    // prefSysBck
    kPicPrefOptions,       // prefOpt: a column per choice, three states each
    kPicPrefKnob,          // prefKnob
    kPicPrefFocus,         // prefFocus
    kPicStripPreferences,  // advMn6 to advMn9: 設定, 履歴, スキップ, オート
    kPicStripHistory,
    kPicStripSkip,
    kPicStripAuto,
    kPicTitlePreferences,  // startBtn3
    kPreferencesPictureCount
};
// Tried once, quietly: a missing picture is null and its user draws a plain stand-in.
PlatTexture* PreferencesPicture(int which);
void ReleasePreferencesPictures();
