// window.cpp -- SDL start-up, the game window and its events, the frame clock, message boxes.
#include <malloc.h>

#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <thread>

#include "platform/plat_local.h"

PlatState g_plat;

namespace {

constexpr int kMaxBoxes = 256;
constexpr int kBoxTextSize = 512;
char s_boxes[kMaxBoxes][kBoxTextSize];
int s_boxCount;  // total shown; the record keeps the newest kMaxBoxes

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

// Picks the first renderer that draws filtered, sub-pixel geometry: OpenGL, then GLES 2.
SDL_Renderer* CreateRenderer(SDL_Window* window, bool* software) {
    const char* preferred[] = {"opengl", "opengles2"};
    *software = false;
    int count = SDL_GetNumRenderDrivers();
    for (const char* want : preferred) {
        for (int i = 0; i < count; ++i) {
            SDL_RendererInfo info;
            if (SDL_GetRenderDriverInfo(i, &info) != 0 || std::strcmp(info.name, want) != 0) continue;
            SDL_Renderer* r = SDL_CreateRenderer(window, i, SDL_RENDERER_ACCELERATED);
            if (r) return r;
        }
    }
    std::fprintf(stderr,
                 "quellmark: no OpenGL renderer (%s); falling back to SDL's software renderer, "
                 "which draws coarser and slower\n",
                 SDL_GetError());
    *software = true;
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

// Presents two frames of slightly different white and looks at what the back buffer holds
// afterwards: the second frame means presenting copies and keeps it.
bool BackBufferKept(SDL_Renderer* r) {
    for (int shade : {254, 255}) {
        SDL_SetRenderDrawColor(r, Uint8(shade), Uint8(shade), Uint8(shade), 255);
        SDL_RenderClear(r);
        SDL_RenderPresent(r);
    }
    uint32_t pixel = 0;
    const SDL_Rect one = {0, 0, 1, 1};
    if (SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4) != 0) return false;
    return (pixel & 0xFFFFFF) == 0xFFFFFF;
}

}  // namespace

bool PlatInit(bool offscreen) {
    // Pictures pass through buffers of megabytes while they load. Give them back to the system
    // when freed, instead of letting the allocator raise its threshold and keep them in a heap
    // that never shrinks.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
    // Only the tools ask for no window. The game itself never runs unseen: music from a
    // process nobody can see or close is worse than a clear refusal.
    g_plat.headless = offscreen;
    if (offscreen) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    } else if (!HasDisplay()) {
        std::fprintf(stderr, "quellmark: cannot open a window: no display (DISPLAY and WAYLAND_DISPLAY are unset)\n");
        return false;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "quellmark: cannot open a window: the display does not answer (%s)\n", SDL_GetError());
        return false;
    }
    // SDL falls back on a driver that shows nothing when the display does not answer.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!offscreen && driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        const char* x = std::getenv("DISPLAY");
        const char* w = std::getenv("WAYLAND_DISPLAY");
        std::fprintf(stderr, "quellmark: cannot open a window: the display does not answer (DISPLAY=%s, WAYLAND_DISPLAY=%s)\n",
                     x ? x : "", w ? w : "");
        SDL_Quit();
        return false;
    }
    g_plat.nextDeadline = 0;
    return true;
}

bool PlatCreateWindow(const char* titleSjis, int width, int height) {
    char title[256];
    if (PlatSjisToUtf8(titleSjis, std::strlen(titleSjis), title, sizeof title) < 0) title[0] = 0;
    g_plat.window = SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                     width, height, SDL_WINDOW_SHOWN | SDL_WINDOW_OPENGL);
    if (!g_plat.window) {
        std::fprintf(stderr, "quellmark: no window: %s\n", SDL_GetError());
        return false;
    }
    g_plat.width = width;
    g_plat.height = height;
    g_plat.renderer = CreateRenderer(g_plat.window, &g_plat.softwareRenderer);
    if (!g_plat.renderer) {
        std::fprintf(stderr, "quellmark: no renderer: %s\n", SDL_GetError());
        return false;
    }
    SDL_RenderSetLogicalSize(g_plat.renderer, 0, 0);
    // A frame redraws only what changed. Where presenting copies the back buffer out and keeps
    // it (Mesa's software drivers do), the frame is drawn straight into it; elsewhere the
    // composed screen lives in a texture of its own and is copied out whole.
    g_plat.backBufferKept = BackBufferKept(g_plat.renderer);
    if (!g_plat.backBufferKept) {
        g_plat.canvas = SDL_CreateTexture(g_plat.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                          width, height);
        if (g_plat.canvas) SDL_SetTextureBlendMode(g_plat.canvas, SDL_BLENDMODE_NONE);
    }
    g_plat.redrawAll = true;
    SDL_SetRenderDrawBlendMode(g_plat.renderer, SDL_BLENDMODE_BLEND);
    g_plat.lastPixels = static_cast<uint32_t*>(std::calloc(size_t(width) * height, 4));
    g_plat.focused = (SDL_GetWindowFlags(g_plat.window) & SDL_WINDOW_INPUT_FOCUS) != 0;
    // The game draws its own cursor inside the client area.
    SDL_ShowCursor(SDL_DISABLE);
    SDL_RaiseWindow(g_plat.window);
    return true;
}

bool PlatPumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        PlatNoteInputEvent(e);
        switch (e.type) {
            case SDL_QUIT:
                g_plat.quit = true;
                break;
            case SDL_KEYDOWN:
                if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE) g_plat.quit = true;
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN:
                        g_plat.minimised = true;
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_EXPOSED:
                        g_plat.minimised = false;
                        g_plat.redrawAll = true;  // the window's pixels may be gone
                        break;
                    case SDL_WINDOWEVENT_CLOSE:
                        g_plat.quit = true;
                        break;
                    default:
                        break;
                }
                break;
            default:
                break;
        }
    }
    return !g_plat.quit;
}

void PlatWindowToGame(int wx, int wy, int* gx, int* gy) {
    *gx = wx;
    *gy = wy;
}

void PlatWaitEvent() { SDL_WaitEvent(nullptr); }

bool PlatWindowActive() { return g_plat.window && !g_plat.minimised; }

void PlatShutdown() {
    PlatWaitBackgroundJob();
    std::free(g_plat.lastPixels);
    g_plat.lastPixels = nullptr;
    if (g_plat.canvas) SDL_DestroyTexture(g_plat.canvas);
    g_plat.canvas = nullptr;
    if (g_plat.renderer) SDL_DestroyRenderer(g_plat.renderer);
    g_plat.renderer = nullptr;
    if (g_plat.window) SDL_DestroyWindow(g_plat.window);
    g_plat.window = nullptr;
    SDL_Quit();
}

uint32_t PlatMilliseconds() {
    if (g_plat.scripted) return g_plat.scriptedClock;
    // Milliseconds since the machine started, wrapping at 32 bits: the title seeds the game's
    // random generator with it, and a count from our own start would repeat between launches.
    timespec t{};
    clock_gettime(CLOCK_BOOTTIME, &t);
    return uint32_t(uint64_t(t.tv_sec) * 1000u + uint64_t(t.tv_nsec) / 1000000u);
}

void PlatSleep(uint32_t ms) {
    if (!g_plat.scripted) SDL_Delay(ms);
}

// Holds each present to a 1/60 s deadline on the performance counter: the game counts frames
// for its text, fades and waits, so it must not follow a 0 Hz or 144 Hz display.
void PlatWaitForFrameDeadline() {
    const uint64_t freq = SDL_GetPerformanceFrequency();
    const uint64_t period = freq / 60;
    uint64_t now = SDL_GetPerformanceCounter();
    if (g_plat.nextDeadline == 0 || now > g_plat.nextDeadline + 4 * period) {
        // First frame, or far behind (a dialog, a stall): start counting afresh.
        g_plat.nextDeadline = now + period;
        return;
    }
    // Sleep, never spin: the kernel's timers wake us within a fraction of a millisecond, and
    // the next deadline is counted from this one, so the pace does not drift.
    while (now < g_plat.nextDeadline) {
        const uint64_t left = g_plat.nextDeadline - now;
        std::this_thread::sleep_for(std::chrono::microseconds(left * 1000000 / freq));
        now = SDL_GetPerformanceCounter();
    }
    // 1/60 s is not a whole number of counter ticks: carry the remainder every 60th frame.
    static int s_frameInSecond;
    g_plat.nextDeadline += period;
    if (++s_frameInSecond == 60) {
        s_frameInSecond = 0;
        g_plat.nextDeadline += freq - period * 60;
    }
}

void PlatMessageBox(const char* textSjis, const char* captionSjis) {
    char text[kBoxTextSize - 128];
    char caption[128];
    if (PlatSjisToUtf8(textSjis, std::strlen(textSjis), text, sizeof text) < 0)
        std::snprintf(text, sizeof text, "(unreadable text)");
    if (PlatSjisToUtf8(captionSjis, std::strlen(captionSjis), caption, sizeof caption) < 0)
        std::snprintf(caption, sizeof caption, "(unreadable caption)");
    std::snprintf(s_boxes[s_boxCount % kMaxBoxes], kBoxTextSize, "%s\t%s", caption, text);
    ++s_boxCount;
    ++g_platFrame.messageBoxCount;
    const char* noDialogs = std::getenv("QUELLMARK_NO_DIALOGS");
    if (g_plat.scripted || g_plat.headless || !g_plat.window || (noDialogs && *noDialogs)) {
        if (!g_plat.quietBoxes) std::fprintf(stderr, "[%s] %s\n", caption, text);
        return;
    }
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, g_plat.window);
    // The box ran its own loop; don't make the next frames race to catch up.
    g_plat.nextDeadline = 0;
}

int PlatMessageBoxCount() { return s_boxCount < kMaxBoxes ? s_boxCount : kMaxBoxes; }

const char* PlatMessageBoxAt(int index) {
    int kept = PlatMessageBoxCount();
    if (index < 0 || index >= kept) return "";
    int first = s_boxCount - kept;
    return s_boxes[(first + index) % kMaxBoxes];
}

void PlatSetQuietMessageBoxes(bool quiet) { g_plat.quietBoxes = quiet; }

void PlatSetScripted(bool scripted) {
    g_plat.scripted = scripted;
    if (g_plat.width == 0) {
        // The back buffer's size, before (or without) a window.
        g_plat.width = 800;
        g_plat.height = 600;
    }
}
bool PlatIsScripted() { return g_plat.scripted; }
void PlatSetScriptedClock(uint32_t ms) { g_plat.scriptedClock = ms; }
