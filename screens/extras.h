// extras.h -- the extras screen behind the title's third button: the endings reached, the
// gallery of the backgrounds seen (each opens full size on a click) and the music room. It
// is a screen of the title: the story is not running while it shows.
#pragma once

#include <cstdint>

#include "gfx/quad.h"
#include "screens/slot_screens.h"

constexpr int kGalleryCells = 20;  // five rows of four
constexpr int kMusicRoomTracks = 3;
constexpr int kThumbnailWidth = 96;
constexpr int kThumbnailHeight = 72;

struct GalleryCell {
    int32_t picture;    // the background shown in this cell; 0 for a bare niche
    Quad thumbnail;     // the picture's small copy, or the locked tile while not seen
    Quad frame;         // the button over a seen thumbnail, same rectangle
    uint8_t hoverFlag;  // 1 while the pointer is off the frame
    uint8_t asked;      // its thumbnail has been made (or has failed) this visit
};

struct TrackButton {
    Quad quad;
    uint8_t hoverFlag;
};

// Set up each time the screen opens; the frames follow the pointer every frame.
struct ExtrasScreenRecord {
    Quad background;
    BackButton back;
    TrackButton tracks[kMusicRoomTracks];  // music 0, 1 and 2
    GalleryCell cells[kGalleryCells];
    int32_t viewing;  // the background shown full size over the screen; 0 for none
    Quad fullView;
};
extern ExtrasScreenRecord g_extras;

// The third button's action: loads the screen's pictures and switches to it.
void OpenExtras();
// The screen's input step, before the pointer update: the full-size picture closes on a
// click; otherwise the gallery, the music room and the back button (F1 too) are tested.
void ExtrasFrame();
void DrawExtras();
