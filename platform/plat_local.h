// plat_local.h -- state shared by the platform's own files; never included by game code.
#pragma once

#include <SDL.h>

#include "platform/platform.h"

struct PlatState {
    SDL_Window* window;
    SDL_Renderer* renderer;
    bool headless;          // no display: the offscreen video driver
    bool quit;
    bool minimised;
    bool focused;           // keyboard focus: buttons and keys count only then
    bool pointerInside;     // the pointer is over the window
    bool scripted;
    bool quietBoxes;        // recorded message boxes are not echoed (fuzzing)
    bool renderFrame;       // draw this frame into pixels
    bool capture;           // keep the pixels of every drawn frame (tests and benchmarks)
    bool fullRedraw;        // benchmarks: draw every frame in full
    bool unpaced;           // benchmarks: do not wait for the next 1/60 s
    bool softwareRenderer;  // the last resort, truncating and nearest-sampling
    uint32_t scriptedClock;
    int scriptedX, scriptedY;
    bool scriptedLeft, scriptedRight;
    uint8_t scriptedKeys[256];
    uint64_t nextDeadline;  // performance-counter time the next frame may be presented
    uint32_t* lastPixels;   // the last rendered frame, 800 x 600 ARGB
    SDL_Texture* canvas;    // the composed screen, kept between frames (when the back buffer is not)
    bool backBufferKept;    // presenting keeps the back buffer: frames are drawn straight into it
    bool redrawAll;         // the next frame is drawn in full (new window contents, exposure)
    uint32_t textureEpoch;  // counts texture creations and releases: pointers may be reused
    int width, height;
};
extern PlatState g_plat;

struct PlatTexture {
    SDL_Texture* texture;
    int width, height;
    char name[64];
};

// Turns one window event into input state: pointer position, presses since the last read, focus.
void PlatNoteInputEvent(const SDL_Event& e);
// Window coordinates to the game's 800 x 600 pixels.
void PlatWindowToGame(int wx, int wy, int* gx, int* gy);

// Draws one recorded text, clipped to its rectangle and to the area being redrawn.
void DrawTextCall(const PlatTextCall& call, const SDL_Rect& dirty);

// Converts between encodings with iconv into a fixed buffer; -1 when the input is invalid.
int PlatConvert(const char* from, const char* to, const char* in, size_t inLength, char* out,
                size_t outSize);
