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
    // A benchmark times start-up to the first frame shown: it says when it started us.
    const char* t0 = std::getenv("QUELLMARK_BENCH_T0_NS");
    g_plat.benchStartNs = t0 ? std::strtod(t0, nullptr) : 0.0;
    g_plat.benchExitAfterFirstFrame = std::getenv("QUELLMARK_BENCH_EXIT") != nullptr;
    if (offscreen) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    } else if (!HasDisplay()) {
        std::fprintf(stderr, "quellmark: cannot open a window: no display (DISPLAY and WAYLAND_DISPLAY are unset)\n");
        return false;
    }
    // The window's own pixels, never an OpenGL context behind them: SDL's default would load
    // the GL driver (and with Mesa, LLVM) just to present a surface.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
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

namespace {

// The largest whole multiple of the screen that fits in 90 % of the usable desktop.
void FirstWindowSize(int width, int height, int* w, int* h) {
    *w = width;
    *h = height;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return;
    int k = 1;
    while (width * (k + 1) * 10 <= usable.w * 9 && height * (k + 1) * 10 <= usable.h * 9) ++k;
    *w = width * k;
    *h = height * k;
}

}  // namespace

bool PlatCreateWindow(const char* titleSjis, int width, int height) {
    char title[256];
    if (PlatSjisToUtf8(titleSjis, std::strlen(titleSjis), title, sizeof title) < 0) title[0] = 0;
    if (!PlatStartCanvas(width, height)) {
        std::fprintf(stderr, "quellmark: no memory for the screen\n");
        return false;
    }
    int w = width, h = height;
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE;
    if (!g_plat.headless) {
        // As the player left it last time, else the largest whole multiple that fits.
        FirstWindowSize(width, height, &w, &h);
        const int keptW = PlatSettingInt("window_width", 0), keptH = PlatSettingInt("window_height", 0);
        SDL_Rect usable;
        const bool fits = SDL_GetDisplayUsableBounds(0, &usable) != 0 || (keptW <= usable.w && keptH <= usable.h);
        if (keptW >= width / 2 && keptH >= height / 2 && fits) w = keptW, h = keptH;
        g_plat.fullscreen = PlatSettingInt("fullscreen", 0) == 1;
        if (g_plat.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    g_plat.windowedW = w;
    g_plat.windowedH = h;
    // Hidden until the first frame is in it: nothing white or empty shows before the title.
    g_plat.window = SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, h, flags);
    if (!g_plat.window) {
        std::fprintf(stderr, "quellmark: no window: %s\n", SDL_GetError());
        return false;
    }
    SDL_SetWindowMinimumSize(g_plat.window, width / 2, height / 2);
    if (!PlatStartPresenter()) {
        std::fprintf(stderr, "quellmark: no memory for the window\n");
        return false;
    }
    g_plat.focused = (SDL_GetWindowFlags(g_plat.window) & SDL_WINDOW_INPUT_FOCUS) != 0;
    // The game draws its own cursor inside the client area.
    SDL_ShowCursor(SDL_DISABLE);
    return true;
}

void PlatShowWindow() {
    if (!g_plat.window || (SDL_GetWindowFlags(g_plat.window) & SDL_WINDOW_SHOWN)) return;
    SDL_ShowWindow(g_plat.window);
    SDL_RaiseWindow(g_plat.window);
    g_plat.surfaceStale = true;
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
                // F11 or Alt+Enter: fullscreen on the desktop's own resolution, and back.
                if (!e.key.repeat && (e.key.keysym.scancode == SDL_SCANCODE_F11 ||
                                      ((e.key.keysym.scancode == SDL_SCANCODE_RETURN ||
                                        e.key.keysym.scancode == SDL_SCANCODE_KP_ENTER) &&
                                       (e.key.keysym.mod & KMOD_ALT))))
                    PlatToggleFullscreen();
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
                        // The window's pixels may be gone, the bars' too: all of it again.
                        g_plat.redrawAll = true;
                        g_plat.surfaceStale = true;
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        g_plat.surfaceStale = true;
                        g_plat.redrawAll = true;
                        if (!g_plat.fullscreen && !(SDL_GetWindowFlags(g_plat.window) & SDL_WINDOW_MAXIMIZED)) {
                            g_plat.windowedW = e.window.data1;
                            g_plat.windowedH = e.window.data2;
                        }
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

void PlatWaitEvent() { SDL_WaitEvent(nullptr); }

bool PlatWindowActive() { return g_plat.window && !g_plat.minimised; }

void PlatShutdown() {
    PlatWaitBackgroundJob();
    // The window's size for the next run (fullscreen is kept when it is switched).
    if (g_plat.window && !g_plat.headless && g_plat.windowedW > 0) {
        PlatSetSettingInt("window_width", g_plat.windowedW);
        PlatSetSettingInt("window_height", g_plat.windowedH);
    }
    PlatStopPresenter();
    if (g_plat.window) SDL_DestroyWindow(g_plat.window);
    g_plat.window = nullptr;
    PlatStopCanvas();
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

namespace {

// The schedule moves on by one frame: 1/60 s is not a whole number of counter ticks, so the
// remainder is carried every 60th frame and the pace never drifts.
void AdvanceSchedule(uint64_t freq, uint64_t period) {
    static int s_frameInSecond;
    g_plat.nextDeadline += period;
    if (++s_frameInSecond == 60) {
        s_frameInSecond = 0;
        g_plat.nextDeadline += freq - period * 60;
    }
}

// Whether the display can wake us on input (X11, Wayland); the offscreen driver cannot, and
// there a plain sleep costs less than SDL's polling stand-in.
bool WaitsOnInput() {
    if (g_plat.headless || !g_plat.window) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

}  // namespace

// The frames keep a schedule of 60 a second on the performance counter, whatever the display
// reports (0 Hz under Xvfb, 144 Hz): the game counts frames for its text, fades and waits.
// Between frames the loop sleeps until the next frame is due, or until a button or key goes
// down: then the next frame starts at once, and a frame that saw a fresh press is followed at
// once by the next (the one that shows what the press did). Early frames borrow from the
// schedule, never more than two ahead of it, so over any second the pace stays 60 and over a
// second without input it is exactly 60.
void PlatWaitForNextFrame(bool followAtOnce) {
    if (g_plat.scripted || g_plat.unpaced) return;
    const uint64_t freq = SDL_GetPerformanceFrequency();
    const uint64_t period = freq / 60;
    uint64_t now = SDL_GetPerformanceCounter();
    if (g_plat.nextDeadline == 0 || now > g_plat.nextDeadline + 4 * period) {
        // First frame, or far behind (a dialog, a stall): start counting afresh.
        g_plat.nextDeadline = now + period;
        return;
    }
    const uint64_t earliest = g_plat.nextDeadline - 2 * period;
    const bool wakes = WaitsOnInput();
    for (;;) {
        if (g_plat.quit || now >= g_plat.nextDeadline) break;
        if ((followAtOnce || g_plat.pressPending) && now >= earliest) break;
        // Never spin: the display wakes us on input, the kernel's timers at the due time.
        const uint64_t until = (followAtOnce || g_plat.pressPending) ? earliest : g_plat.nextDeadline;
        const uint64_t left = until - now;
        if (wakes && !g_plat.pressPending) {
            const int ms = int((left * 1000 + freq - 1) / freq);
            SDL_WaitEventTimeout(nullptr, ms > 0 ? ms : 1);
            PlatPumpEvents();
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(left * 1000000 / freq));
        }
        now = SDL_GetPerformanceCounter();
    }
    AdvanceSchedule(freq, period);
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
