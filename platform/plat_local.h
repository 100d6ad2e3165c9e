// plat_local.h -- state shared by the platform's own files; never included by game code.
#pragma once

#include <SDL.h>
#include <pixman.h>

#include "platform/frame_record.h"
#include "platform/harness.h"
#include "platform/plat_files.h"
#include "platform/platform.h"

// Where a frame is composed: pixels, how many of them a game pixel spans, and a coverage mask
// of the same size for turned quads and text.
struct PlatTarget {
    pixman_image_t* image;  // over the pixels; null while there is no such target
    uint32_t* pixels;       // the top-left pixel
    int stride;             // pixels a row
    int w, h;
    double sx, sy;          // target pixels a game pixel (1 and 1 at the window's 800 x 600)
    uint8_t* coverage;      // one byte a pixel, rows of w
    pixman_image_t* coverageImage;
    size_t coverageSize;    // bytes allocated
};

struct PlatState {
    SDL_Window* window;
    bool headless;          // asked for no window: the offscreen video driver
    bool quit;
    bool minimised;
    bool focused;           // keyboard focus: buttons and keys count only then
    bool pointerInside;     // the pointer is over the window
    int pointerWindowX, pointerWindowY;  // the last pointer position, in window coordinates
    bool scripted;
    bool quietBoxes;        // recorded message boxes are not echoed (fuzzing)
    bool renderFrame;       // scripted runs: compose this frame into pixels
    bool fullRedraw;        // benchmarks: compose every frame in full
    bool unpaced;           // benchmarks: do not wait for the next 1/60 s
    uint32_t scriptedClock;
    int scriptedX, scriptedY;
    bool scriptedLeft, scriptedRight;
    uint8_t scriptedKeys[256];
    uint64_t nextDeadline;  // performance-counter time the next frame is due
    bool pressPending;      // a button or key went down since the frame last read input
    bool redrawAll;         // the next frame is composed and presented in full (new window contents)
    uint32_t textureEpoch;  // counts texture creations and releases: pointers may be reused
    int width, height;      // the game's screen: 800 x 600 whatever the window's size

    // Frames are composed at the window's own resolution, straight into its pixels (the
    // screen target: the view, where the game's 800 x 600 lies scaled in the window). An
    // 800 x 600 canvas of our own (the low target) serves where the window has no 32-bit
    // pixels, and for frames whose whole screen moves at a scale other than 1: composed at
    // 1x, then scaled into the view.
    PlatTarget screen;
    PlatTarget low;
    bool screenFromLow;     // the view shows a scaled low frame: the next sharp one is whole
    bool lastLarge;         // the frame before changed most of the screen
    // Scratch for drawing: a solid alpha; a solid text colour.
    uint32_t alphaBits, colourBits;
    pixman_image_t* alphaImage;
    pixman_image_t* colourImage;

    // Presenting: the window's own pixels (no OpenGL), or where it has none, one streaming
    // texture of an SDL renderer showing the low target.
    SDL_Surface* surface;
    pixman_image_t* lowSource;  // the low target as a scaled source for the window
    SDL_Renderer* fallbackRenderer;
    SDL_Texture* fallbackTexture;
    bool surfaceStale;      // the window changed size or state: fetch its pixels again
    bool presentWhole;      // the next present shows the whole window (new pixels, bars)
    PlatBox view;           // where the game's screen lies in the window
    bool fullscreen;
    int windowedW, windowedH;  // the window's size when last not fullscreen nor maximised

    // Start-up timing for the benchmark, read from the environment once at start.
    double benchStartNs;
    bool benchExitAfterFirstFrame;
    bool firstFrameShown;
};
extern PlatState g_plat;

// A decoded picture on its way to a texture.
struct PlatPicture {
    SDL_Surface* argb;  // premultiplied ARGB, only the visible part of a mostly transparent picture
    int fullW, fullH;   // the whole picture's size
    int cropX, cropY;   // where the kept part lies in it
    bool opaque;        // no see-through pixel
};

struct PlatTexture {
    pixman_image_t* image;  // premultiplied ARGB over the decoded pixels
    SDL_Surface* pixels;
    int width, height;  // the whole picture's size
    int cropX, cropY;   // where the kept part lies in it (mostly transparent pictures)
    bool opaque;        // no see-through pixel: drawn whole, it is copied
    char name[64];
    // The picture already scaled to the size it was last drawn at in a scaled window (its kept
    // part, premultiplied), so drawing it again is a copy; kept within a memory budget.
    pixman_image_t* scaled;
    uint32_t* scaledPixels;
    int scaledW, scaledH;   // the whole picture's size there
    uint32_t scaledUsed;    // the frame it was last drawn in
};
// Forgets a texture's scaled copy (released, or the scale changed).
void PlatDropScaledCopy(PlatTexture* texture);

// The game screen's size and the scratch images, made with the window.
bool PlatStartCanvas(int width, int height);
void PlatStopCanvas();
// Points a target at pixels (its coverage mask grown to fit); false without memory.
bool PlatSetTarget(PlatTarget* t, uint32_t* pixels, int stride, int w, int h, pixman_format_code_t format, double sx,
                   double sy);
void PlatDropTarget(PlatTarget* t, bool freePixels);
// The low target, made on first use. False without memory.
bool PlatEnsureLowTarget();
// Before a frame is composed: fetches the window's pixels again when they changed (the whole
// frame is then composed). False when there is nothing to compose into.
bool PlatPrepareScreen();
// Shows a box of the screen target (its own pixels); or the whole low target, scaled into the view.
void PlatShowScreen(const PlatBox& box);
void PlatShowLow();
bool PlatStartPresenter();
void PlatStopPresenter();
// F11 and Alt+Enter: desktop fullscreen and back.
void PlatToggleFullscreen();
// Whether the last pointer position lies on the game's picture (not on a bar, not outside).
bool PlatPointerOverView();
// Shows the window once its first frame is in it.
void PlatShowWindow();

// Turns one window event into input state: pointer position, presses since the last read, focus.
void PlatNoteInputEvent(const SDL_Event& e);
// Window coordinates to the game's 800 x 600 pixels.
void PlatWindowToGame(int wx, int wy, int* gx, int* gy);

// What changed between two draws of the same text call with other bytes: the cells of the
// glyphs that differ (game pixels, within the rectangle). False when more than the bytes differ.
bool PlatTextChange(const PlatTextCall& was, const PlatTextCall& now, PlatBox* box);
// Composes one recorded text into the target, clipped to its rectangle and to the box (the
// target's pixels), its glyphs rasterised at the target's scale.
void ComposeText(const PlatTextCall& call, const PlatBox& within, const PlatTarget& target);

// Converts between encodings with iconv into a fixed buffer; -1 when the input is invalid.
int PlatConvert(const char* from, const char* to, const char* in, size_t inLength, char* out,
                size_t outSize);
