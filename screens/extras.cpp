// extras.cpp -- the extras screen: the endings, the gallery and the music room, drawn with
// the extras pictures in the manner of the slot screens.
#include "screens/extras.h"

#include "audio/sound.h"
#include "common/game_state.h"
#include "common/texts.h"
#include "gfx/button.h"
#include "gfx/fonts.h"
#include "gfx/images.h"
#include "gfx/input_state.h"
#include "screens/title.h"
#include "script/gallery.h"
#include "script/variables.h"

ExtrasScreenRecord g_extras;

namespace {

const PlatRect kBackPlace = {520, 40, 752, 88};
const PlatRect kEndingNamePlaces[kVarEndingCount] = {{84, 138, 290, 170}, {84, 182, 290, 214}, {84, 226, 290, 258}};
const int kTrackMusic[kMusicRoomTracks] = {kSoundTitleMusic, kSoundStoryMusic, kSoundOutsideMusic};
constexpr int kTrackLeft = 44, kTrackTop = 344, kTrackWidth = 252, kTrackHeight = 44, kTrackStep = 52;
constexpr int kCellLeft = 332, kCellTop = 136, kCellStepX = 108, kCellStepY = 84, kCellColumns = 4;
constexpr uint32_t kNameColour = 0xFFE8D4A8u;
constexpr uint32_t kUnknownColour = 0xFF8A7860u;

enum TrackState { TrackNormal, TrackHover, TrackPlaying };

// The gallery shows every background the game has (its size was read at start-up), in
// number order: the places of the escape, the homecoming and the game-over picture.
void FillGallery() {
    int cell = 0;
    for (int32_t n = 1; n < kBackgroundCount && cell < kGalleryCells; ++n)
        if (BackgroundTable[n].width > 0) g_extras.cells[cell++].picture = n;
    for (; cell < kGalleryCells; ++cell) g_extras.cells[cell].picture = 0;
}

bool Seen(const GalleryCell& c) { return c.picture > 0 && g_gallery.seen[c.picture]; }

// A track's button shows it playing whether or not the pointer is over it.
void SetTrackState(TrackButton& t, int column, TrackState state) {
    const float u0 = float(column) / kMusicRoomTracks, u1 = float(column + 1) / kMusicRoomTracks;
    t.quad.v[0].u = t.quad.v[3].u = u0;
    t.quad.v[1].u = t.quad.v[2].u = u1;
    SetQuadRows(&t.quad, float(state) / 3, float(state + 1) / 3);
}

// A click on a track plays it as the music; on the one playing, stops it.
void TrackStep(int i) {
    TrackButton& t = g_extras.tracks[i];
    const int music = kTrackMusic[i];
    const bool over = HitTest(&g_input.pointQuad.quad, &t.quad);
    if (!over) {
        t.hoverFlag = 1;
    } else {
        if (t.hoverFlag) PlayEffect(kSoundHover);
        t.hoverFlag = 0;
        if (LeftPressed()) {
            if (CurrentMusic() == music) StopSound(music);
            else StartMusic(music);
        }
    }
    SetTrackState(t, i, CurrentMusic() == music ? TrackPlaying : over ? TrackHover : TrackNormal);
}

void OpenFullView(int32_t n) {
    // The picture is the story's own table entry: nothing else uses it while the title shows.
    if (!EnsureBackground(n)) return;
    PlayEffect(kSoundClick);
    g_extras.viewing = n;
}

void CloseFullView() {
    ReleaseScene();
    g_extras.viewing = 0;
}

// Back to the title as it was left; its music again if the music room changed it.
void LeaveExtras() {
    CloseFullView();
    ReleaseExtrasImages();
    if (CurrentMusic() != kSoundTitleMusic) StartMusic(kSoundTitleMusic);
    TitleState = TitleMain;
    g_frameNo = ModeTitle;
}

}  // namespace

void OpenExtras() {
    LoadExtrasImages();
    ExtrasScreenRecord& x = g_extras;
    SetQuad(&x.background, 255, 0, 0, 800, 600, 0, 0, 64, 64);
    const PlatRect& b = kBackPlace;
    SetQuad(&x.back.quad, 255, float(b.left), float(b.top), float(b.right), float(b.bottom), 0, 0, 64, 64);
    SetQuadRows(&x.back.quad, kBackButtonFrames.normal0, kBackButtonFrames.normal1);
    x.back.hoverFlag = 0;
    for (int i = 0; i < kMusicRoomTracks; ++i) {
        TrackButton& t = x.tracks[i];
        const float top = float(kTrackTop + kTrackStep * i);
        SetQuad(&t.quad, 255, float(kTrackLeft), top, float(kTrackLeft + kTrackWidth), top + kTrackHeight, 0, 0, 64, 64);
        SetTrackState(t, i, CurrentMusic() == kTrackMusic[i] ? TrackPlaying : TrackNormal);
        t.hoverFlag = 0;
    }
    FillGallery();
    for (int i = 0; i < kGalleryCells; ++i) {
        GalleryCell& c = x.cells[i];
        const float left = float(kCellLeft + kCellStepX * (i % kCellColumns));
        const float top = float(kCellTop + kCellStepY * (i / kCellColumns));
        const float right = left + kThumbnailWidth, bottom = top + kThumbnailHeight;
        SetQuad(&c.thumbnail, 255, left, top, right, bottom, 0, 0, 64, 64);
        SetQuad(&c.frame, 255, left, top, right, bottom, 0, 0, 64, 64);
        SetQuadRows(&c.frame, kThreeFrames.normal0, kThreeFrames.normal1);
        c.hoverFlag = 0;
        c.asked = 0;
    }
    x.viewing = 0;
    SetQuad(&x.fullView, 255, 0, 0, 800, 600, 0, 0, 64, 64);
    g_frameNo = ModeExtras;
}

void ExtrasFrame() {
    if (g_input.keys[kKeyF1] & 0x80) {
        LeaveExtras();
        return;
    }
    if (g_extras.viewing) {
        // Over everything: a click anywhere (the back button's place too) closes it.
        if (LeftPressed() || RightPressed()) {
            PlayEffect(kSoundReturn);
            CloseFullView();
        }
        return;
    }
    // The thumbnails are made one a frame, so opening the screen never stalls.
    for (GalleryCell& c : g_extras.cells) {
        if (!Seen(c) || c.asked) continue;
        c.asked = 1;
        EnsureThumbnail(c.picture, kThumbnailWidth, kThumbnailHeight);
        break;
    }
    for (GalleryCell& c : g_extras.cells)
        if (Seen(c) && ButtonStep(&c.frame, &c.hoverFlag, kThreeFrames)) OpenFullView(c.picture);
    for (int i = 0; i < kMusicRoomTracks; ++i) TrackStep(i);
    if (ButtonStep(&g_extras.back.quad, &g_extras.back.hoverFlag, kBackButtonFrames)) {
        PlayEffect(kSoundReturn);
        LeaveExtras();
    }
}

void DrawExtras() {
    const ExtrasScreenRecord& x = g_extras;
    DrawQuad(ExtrasScreenTex, &x.background);
    for (int i = 0; i < kVarEndingCount; ++i) {
        const bool reached = EVariables[kVarEndingFirst + i] != 0;
        const PlatRect& r = kEndingNamePlaces[i];
        DrawText(Font20, reached ? kTextEndingNames[i] : kTextEndingUnknown, -1, r.left, r.top, r.right, r.bottom,
                 kFormatCentredLine, reached ? kNameColour : kUnknownColour);
    }
    for (const TrackButton& t : x.tracks) DrawQuad(ExtrasTrackTex, &t.quad);
    for (const GalleryCell& c : x.cells) {
        if (!c.picture) continue;  // no picture for this niche
        if (!Seen(c)) {
            DrawQuad(ExtrasLockedTex, &c.thumbnail);
            continue;
        }
        DrawQuad(ThumbnailTable[c.picture], &c.thumbnail);
        DrawQuad(ExtrasFrameTex, &c.frame);
    }
    DrawQuad(ReturnButtonTex, &x.back.quad);
    if (x.viewing) DrawQuad(BackgroundTexture(x.viewing), &x.fullView);
    if (!g_sysCursorVisible) DrawQuad(CursorTex, &g_input.cursorQuad.quad);
}
