// platform.h -- the machine under the game: window, clock, drawing, input, files, text and
// settings, as the game calls them. It speaks the game's own types; SDL, iconv, fontconfig
// and pixman stay inside platform/*.cpp. The sound device is platform/plat_audio.h (audio/
// alone includes it); what tools, tests and benchmarks drive the platform with is
// platform/harness.h, which game code never includes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// A vertex already in screen space: back-buffer pixels minus 0.5, as the quads keep them.
struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t diffuse;  // ARGB; the alpha fades the picture (the colour bits are always white)
    float u, v;        // 0..1 across the whole picture
};

struct PlatTexture;  // a picture on the graphics device
struct PlatFont;     // a font face at one cell size

// ---- start-up, window and loop -------------------------------------------------------

// Starts SDL's video and the timer. The game needs a display and says on stderr why it
// cannot have one (false); tools, tests and benchmarks ask for the offscreen driver.
bool PlatInit(bool offscreen = false);
// The one 800 x 600 window, its title in code page 932, and its renderer. False after
// the platform has said why on stderr.
bool PlatCreateWindow(const char* titleSjis, int width, int height);
// Handles pending window events: quit, Escape, minimise, focus, pointer in or out.
// Returns false once the program should end.
bool PlatPumpEvents();
// Blocks until an event arrives (used while minimised).
void PlatWaitEvent();
// True while the window is shown and not minimised.
bool PlatWindowActive();
void PlatShutdown();

// Milliseconds since the machine started, wrapping at 32 bits (the frame clock). In scripted
// runs, the script's clock.
uint32_t PlatMilliseconds();
void PlatSleep(uint32_t ms);
// Between two frames of the loop: waits until the next frame is due (60 a second), or starts
// it early when a button or key goes down; followAtOnce (the frame just run saw a fresh press)
// starts it at once. At most two frames ahead of the schedule, so the pace stays 60 a second.
// Returns at once in scripted runs.
void PlatWaitForNextFrame(bool followAtOnce);

// ---- drawing ---------------------------------------------------------------------------

// Opens and closes one frame: clear to the colour, draw, present (PlatWaitForNextFrame paces).
// Frames are composed on the CPU into an 800 x 600 screen and shown scaled into the window.
void PlatBeginFrame(uint32_t clearArgb);
// Without present, the frame is closed but not shown (an abandoned frame).
void PlatEndFrame(bool present = true);
// One textured quad, four vertices in fan order. A null texture draws nothing.
void PlatDrawQuad(PlatTexture* texture, const ScreenVertex vertices[4]);

// Reads width and height of the picture held in memory; false when it cannot be decoded.
bool PlatImageInfo(const uint8_t* data, size_t length, int* width, int* height);
// Decodes a picture held in memory into a texture with its alpha channel; null on failure.
PlatTexture* PlatCreateTexture(const uint8_t* data, size_t length);

// A picture decoded into memory but not yet a texture. Decoding needs no window and may run on
// the background job below; making the texture happens on the game's thread.
struct PlatPicture;
PlatPicture* PlatDecodePicture(const uint8_t* data, size_t length);
// Makes the texture and frees the picture; null (picture freed) on failure.
PlatTexture* PlatTextureFromPicture(PlatPicture* picture);
void PlatFreePicture(PlatPicture* picture);
// A smaller copy of the whole picture, width x height, each pixel the average of the pixels it
// covers (a bilinear draw at a tenth of the size would skip most of them). Frees the picture
// given; null (picture freed) on failure.
PlatPicture* PlatShrinkPicture(PlatPicture* picture, int width, int height);

// One job at a time on a helper thread: start-up work that can overlap opening the window.
// The job must not touch the window, the renderer or message boxes.
void PlatStartBackgroundJob(void (*job)());
void PlatWaitBackgroundJob();
void PlatReleaseTexture(PlatTexture* texture);
// A name for the texture, for traces and tests (its file).
void PlatSetTextureName(PlatTexture* texture, const char* utf8Name);

// ---- text ------------------------------------------------------------------------------

struct PlatRect {
    int left, top, right, bottom;
};

// Layout flags of the text formats the game uses (0 = left, top, several lines).
enum : int { kTextCenter = 0x01, kTextRight = 0x02, kTextVCenter = 0x04, kTextSingleLine = 0x20 };

// A font in fixed cells: a single-byte character advances width, a two-byte one twice that,
// a line advances height. The face is the game's Shift-JIS face name ("ＭＳ ゴシック" for a
// gothic face, "ＭＳ 明朝" for a mincho face). Null when no Japanese font is installed.
PlatFont* PlatCreateFont(int height, int width, bool italic, const char* faceSjis);
void PlatReleaseFont(PlatFont* font);
// Draws Shift-JIS text (count bytes, or up to the terminator when negative) in the
// rectangle, clipped to it, in one ARGB colour. Zero bytes take no room.
void PlatDrawText(PlatFont* font, const char* sjis, int count, const PlatRect& rect, int format, uint32_t argb);

// ---- input -----------------------------------------------------------------------------

// Key numbers are the PC keyboard's set-1 scan codes (Escape 0x01, F1 0x3B).
enum : uint8_t {
    kKeyEscape = 0x01,
    kKeyBackspace = 0x0E,
    kKeyP = 0x19,
    kKeyReturn = 0x1C,
    kKeyLeftCtrl = 0x1D,
    kKeyA = 0x1E,
    kKeyM = 0x32,
    kKeyLeftAlt = 0x38,
    kKeySpace = 0x39,
    kKeyF1 = 0x3B,
    kKeyRightCtrl = 0x9D,
    kKeyArrowUp = 0xC8,
    kKeyPageUp = 0xC9,
    kKeyArrowLeft = 0xCB,
    kKeyArrowRight = 0xCD,
    kKeyArrowDown = 0xD0,
    kKeyPageDown = 0xD1,
};

// 256 key states, bit 7 set while held. Unchanged while the window lacks focus. A key pressed
// and released since the last read reads as held this once.
void PlatReadKeyboard(uint8_t keys[256]);
// Pointer in back-buffer pixels of the client area (followed with or without focus) and the
// button bytes (bit 7 = held; byte 0 left, byte 1 right; unchanged without focus). A click
// that went down and up since the last read reads as held this once.
void PlatReadMouse(int* x, int* y, uint8_t buttons[4]);
// True while the pointer is over the client area (the system arrow is hidden there).
bool PlatPointerInClient();
// Mouse-wheel notches turned over the window since the last read: up positive, down negative.
int PlatReadWheel();

// ---- messages, text and files ------------------------------------------------------------

// A modal message box owned by the window; text and caption in code page 932. Without a
// display, or in a scripted run, it goes to stderr and into the record instead.
void PlatMessageBox(const char* textSjis, const char* captionSjis);

// Code page 932 <-> UTF-8. Writes at most outSize bytes including the terminating zero and
// returns the converted length, or -1 when the input does not convert.
int PlatSjisToUtf8(const char* sjis, size_t sjisLength, char* out, size_t outSize);
int PlatUtf8ToSjis(const char* utf8, size_t utf8Length, char* out, size_t outSize);

// Opens a game path written in code page 932, such as ".\CG\背景3.tis", relative to the
// working directory; a missing exact name is looked up case-insensitively in its folder.
FILE* PlatOpenGameFile(const char* sjisPath, const char* mode);
// Makes the game's data folder the working directory: the executable's own folder when it
// holds Scenario/ (a build or a copied game), else ../share/quellmark beside the real
// executable (an installed game). False, after saying why on stderr, when neither is there.
bool PlatEnterGameFolder();
// The choice itself, for the executable at exePath (UTF-8), without entering the folder;
// null forgets it (data and saves in the working directory, as before any choice).
bool PlatChooseGameFolders(const char* exePath);
// The folders chosen (UTF-8). Saves go beside the game ("") when its own folder is the data
// folder and can be written to; otherwise into $XDG_DATA_HOME/quellmark
// (~/.local/share/quellmark), never into an installed data folder.
const char* PlatDataFolder();
const char* PlatSaveFolder();
// The save file (a bare name in code page 932) opened for reading from the save folder; when
// that folder is the player's and has none, the game folder's own is read instead.
FILE* PlatOpenSaveFile(const char* sjisName);
// Replaces the save file in the save folder as PlatWriteFileAtomic does, creating the
// player's folder (0700) on the first save.
bool PlatWriteSaveFile(const char* sjisName, const void* data, size_t length);

// ---- saving ----------------------------------------------------------------------------------

// Replaces a game file (code page 932 path, as for PlatOpenGameFile) with the bytes given: a
// temporary file beside it is written, flushed to the disk and renamed over it, so the old
// file stays whole when anything fails. False when the file could not be replaced.
bool PlatWriteFileAtomic(const char* sjisPath, const void* data, size_t length);

// ---- settings ----------------------------------------------------------------------------

// The player's settings: `key = value` lines in $XDG_CONFIG_HOME/quellmark/settings.ini
// (~/.config/quellmark/settings.ini when the variable is unset or not absolute). Keys are
// plain words (letters, digits, '_', '-', '.'). A missing, unreadable, oversized or garbled
// file reads as the fallbacks.
int PlatSettingInt(const char* key, int fallback);
// Sets one key and keeps every other line of the file; the folder is made on the first write
// and the file replaced atomically. False when it could not be written, or when the file
// there could not be read (it is then left alone rather than overwritten).
bool PlatSetSettingInt(const char* key, int value);
