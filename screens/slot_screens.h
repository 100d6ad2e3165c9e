// slot_screens.h -- the three save slots on the load screen, the save screen and the title's
// slot list, which share one record and one button rule; loading during play.
#pragma once

#include <cstdint>

#include "gfx/button.h"
#include "gfx/quad.h"
#include "screens/save_file.h"

struct SlotEntry {
    uint8_t used;               // the slot line holds a save
    uint8_t damaged;            // the slot could not be read: shown as such, never loaded
    char date[kSaveDateSize];   // its date text
    PlatRect textRect;          // where the date is drawn
    Quad thumbnail;             // the slot's background picture, 192 x 144
    Quad frame;                 // the slot's button, over the thumbnail
    uint8_t hoverFlag;          // 1 while the pointer is off the frame
    int32_t thumbnailNumber;    // the background shown as thumbnail
};

struct BackButton {
    Quad quad;
    uint8_t hoverFlag;
};

// Geometry set once by the first title entry; used flags, dates and thumbnails refreshed by
// ReadSlotList, frames every frame with the pointer.
struct SlotScreenRecord {
    Quad background;
    SlotEntry slots[kSaveSlotCount];
    BackButton back;
};
extern SlotScreenRecord SlotScreen;

// A button's three frames as texture v ranges (u is always the whole width).

// Leaves the story for the load or save screen: the slot list is read (the scene's pictures
// released) and the mode set. Installed as the script's slot-screen opener at start-up.
void OpenSlotScreen(uint8_t mode);
// Places the slot screen's quads and rectangles.
void SetUpSlotScreen();
void LoadScreenFrame();
void SaveScreenFrame();
// Reads the three slot lines of the save file for the slot list and loads the thumbnails
// (after releasing every scene picture).
void ReadSlotList();
// Draws the load or save screen (its background, slots, dates and back button).
void DrawSlotScreen();
// The load screen's picture, which the title's list shares.
void DrawLoadList();
// Resets the story and loads the slot into it, during play.
void RestoreGame(int slot);
// Reloads the pictures of the scene after a slot screen released them.
void ReloadSceneImages();
