// harness.h -- what the playtest runner, the tests and the benchmark drive the platform with:
// a scripted clock and input, the record of each frame's draws, screenshots and pixel probes,
// the message-box log, render counts and the benchmarks' switches. Game code never includes it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"


// A scripted run takes its clock and input from the runner, never shows a dialog, and
// renders only the frames that ask for pixels; every frame records its draw calls.
struct PlatDrawCall {
    PlatTexture* texture;
    ScreenVertex vertices[4];
};
constexpr int kMaxRecordedDraws = 512;
constexpr int kMaxRecordedTexts = 16;
constexpr int kMaxRecordedTextBytes = 2304;  // a whole message page and more
struct PlatTextCall {
    PlatFont* font;
    PlatRect rect;
    int format;
    uint32_t argb;
    int drawIndex;     // quads drawn before it this frame
    int length;        // bytes of the text
    char bytes[kMaxRecordedTextBytes];
};
// Every frame is recorded first and drawn when it ends, and only where it differs from the
// frame before: a frame equal to the last one is neither drawn nor presented.
struct PlatFrameRecord {
    uint32_t clearArgb;
    int drawCount;                      // quad draws this frame (may exceed the kept ones)
    PlatDrawCall draws[kMaxRecordedDraws];
    int textCount;                      // text draws this frame
    PlatTextCall texts[kMaxRecordedTexts];
    int messageBoxCount;                // message boxes shown this frame
};
extern PlatFrameRecord g_platFrame;

// What the renderer did with the frames so far: drawn in full, drawn in part, left as they were.
struct PlatRenderCounts {
    long full;
    long partial;
    long skipped;
    long dirtyPixels;  // target pixels redrawn by partial frames
    long viaLow;       // frames composed at 1x and scaled into the window (whole-screen motion)
};
PlatRenderCounts PlatRenderStats();

void PlatSetScripted(bool scripted);
// Keeps settings.ini in this folder instead of the player's configuration folder (scripted
// runs); null or "" goes back to the player's.
void PlatSetSettingsFolder(const char* utf8Folder);
// Recorded message boxes are not echoed to stderr (for fuzzing, where thousands are shown).
void PlatSetQuietMessageBoxes(bool quiet);
bool PlatIsScripted();
void PlatSetScriptedClock(uint32_t ms);
void PlatSetScriptedInput(int x, int y, bool left, bool right, const uint8_t keys[256]);
// Wheel notches the next PlatReadWheel of a scripted run reports (once).
void PlatSetScriptedWheel(int notches);
// Posts input to the window's own event queue as the system would deliver it, to be handled
// by the next PlatPumpEvents (tests of the real event path). Keys are the game's key numbers,
// buttons 0 left and 1 right; positions are window coordinates.
// For the wheel, buttonOrKey is the notches (up positive).
enum PlatInputEventKind { kFocusGained, kFocusLost, kPointerMotion, kButtonDown, kButtonUp, kKeyDown, kKeyUp, kWheel };
void PlatPostInputEvent(PlatInputEventKind kind, int x, int y, int buttonOrKey);
// Whether the next scripted frame is composed into pixels (a screenshot frame) or only recorded.
void PlatSetRenderFrame(bool render);
// For the benchmarks: every frame composed in full, and frames not held to 60 a second.
void PlatSetFullRedraw(bool full);
// Whether large upright pictures in a scaled window are drawn from copies scaled once (the
// default) or filtered at every draw; and how many bytes those copies hold now.
void PlatSetScaledCopies(bool enabled);
size_t PlatScaledCopyBytes();
void PlatSetUnpaced(bool unpaced);
// Composes the frame last recorded again, in full, straight from the record: the pixel cost
// of a frame without any game code.
void PlatReplayLastFrame();
// Writes the composed screen as a PNG, at the size it has in the window (800 x 600 at scale
// 1); false on failure.
bool PlatSaveScreenshot(const char* utf8Path);
// Reads one pixel (ARGB) of the composed screen at a game pixel (its centre, when scaled).
uint32_t PlatReadPixel(int x, int y);
// A copy of the composed screen, opaque ARGB rows at the size it has in the window (800 x 600
// at scale 1; PlatWindowGeometry gives the view's size); null before the window.
const uint32_t* PlatCanvasPixels();
// Composes the frame last recorded again, in full, at the game's own 800 x 600 into a canvas of
// its own, and returns those pixels (opaque ARGB rows of 800).
const uint32_t* PlatComposeLastFrameAt1x();
// Benchmarks: the window made this size (the offscreen one too), and the whole screen shown
// in it again.
void PlatSetWindowSize(int width, int height);
void PlatPresentWhole();
// The window's size and where the screen lies in it (tests of scaling).
void PlatWindowGeometry(int* windowW, int* windowH, int* viewX, int* viewY, int* viewW, int* viewH);

// Every message box shown since start, as UTF-8 "caption\ttext", oldest first.
int PlatMessageBoxCount();
const char* PlatMessageBoxAt(int index);

// The name the game gave a texture (its file), for traces and tests.
const char* PlatTextureName(const PlatTexture* texture);

// The size of the picture a texture was made from.
void PlatTextureSize(const PlatTexture* texture, int* width, int* height);

// Glyphs rasterised since start: each character of a font is rasterised once.
int PlatGlyphsRasterised();

// Where each character goes: the layout PlatDrawText uses, for the cells given.
struct PlatGlyphPlace {
    int x, y;
    uint16_t code;  // Shift-JIS code
    bool wide;
};
int PlatLayoutText(int cellWidth, int cellHeight, const char* sjis, int count, const PlatRect& rect, int format,
                   PlatGlyphPlace* places, int maxPlaces);
