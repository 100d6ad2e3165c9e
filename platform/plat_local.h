// plat_local.h -- state shared by the platform's own files; never included by game code.
#pragma once

#include <SDL.h>
#include <pixman.h>

#include "platform/harness.h"
#include "platform/platform.h"

// A box of pixels, x0 and y0 inside, x1 and y1 past the end.
struct PlatBox {
    int x0, y0, x1, y1;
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
    uint64_t nextDeadline;  // performance-counter time the next frame may be presented
    bool justPaced;         // the frame just ended slept to its deadline
    bool redrawAll;         // the next frame is composed and presented in full (new window contents)
    uint32_t textureEpoch;  // counts texture creations and releases: pointers may be reused
    int width, height;      // the game's screen: 800 x 600 whatever the window's size

    // The composed screen, premultiplied ARGB, kept between frames.
    uint32_t* canvasPixels;
    pixman_image_t* canvas;
    // Scratch for drawing: a turned quad's covered pixels; a solid alpha; a solid text colour.
    uint8_t* coverage;
    pixman_image_t* coverageImage;
    uint32_t alphaBits, colourBits;
    pixman_image_t* alphaImage;
    pixman_image_t* colourImage;

    // Presenting: the window's own pixels (no OpenGL), or where it has none, one streaming
    // texture of an SDL renderer.
    SDL_Surface* surface;
    pixman_image_t* surfaceImage;
    pixman_image_t* canvasSource;  // the canvas as a scaled source for the window
    SDL_Renderer* fallbackRenderer;
    SDL_Texture* fallbackTexture;
    bool surfaceStale;      // the window changed size or state: fetch its pixels again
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
};

// The canvas and its scratch images, made with the window (or alone for scripted runs).
bool PlatStartCanvas(int width, int height);
void PlatStopCanvas();
// Shows the composed box of the canvas in the window, scaled into the view.
void PlatPresent(const PlatBox& box);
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

// Composes one recorded text into the canvas, clipped to its rectangle and to the box.
void ComposeText(const PlatTextCall& call, const PlatBox& within);

// Opens a file only when it is a plain one. Reading never waits on a pipe or device left in
// a file's place; null with errno set (EISDIR for anything but a plain file).
FILE* PlatOpenPlainFile(const char* path, const char* mode);
// Replaces the file with the bytes: a new private file beside it, made exclusively so that no
// link left there can redirect the write, flushed to the disk and renamed over the old one.
bool PlatReplaceFile(const char* path, const void* data, size_t length);

// Converts between encodings with iconv into a fixed buffer; -1 when the input is invalid.
int PlatConvert(const char* from, const char* to, const char* in, size_t inLength, char* out,
                size_t outSize);
