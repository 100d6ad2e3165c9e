// web_local.h -- state shared by the browser platform's own files; never included by game code.
// The page (index.html, pre.js) holds the canvas, the fonts, the sound context and the stored
// saves; these files reach it through small EM_JS pieces.
#pragma once

#include <cstdint>

#include "platform/frame_record.h"
#include "platform/harness.h"
#include "platform/platform.h"

// Where the game's data and the player's saves live in the browser's file system: the data is
// packed into the site, the saves folder is kept in the browser's storage (IndexedDB).
constexpr const char* kWebDataFolder = "/game";
constexpr const char* kWebSaveFolder = "/save";

struct WebState {
    bool windowOpen;
    int width, height;      // the game's screen: 800 x 600
    double nextDeadline;    // page time (ms) the next frame may run; 0 = count afresh
    bool redrawAll;         // the next frame is drawn whole (the canvas changed size)
    uint32_t textureEpoch;  // counts texture creations and releases: pointers may be reused
};
extern WebState g_web;

// Draws the recorded frame into the page's canvas where it differs from the one shown.
void WebPresentFrame();
// Code page 932 <-> UTF-8 with the tables made at build time; -1 when the input is invalid.
int WebSjisCodeToUnicode(uint16_t code, bool wide);
