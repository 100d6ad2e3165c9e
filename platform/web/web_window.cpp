// web_window.cpp -- the game's page in the browser: the canvas as its window, the frame clock
// and pace, and message boxes. The game's loop runs unchanged: where it waits (the next frame's
// deadline, a message box, a hidden page) it yields to the browser through ASYNCIFY.
#include <emscripten.h>

#include <cstdio>
#include <cstring>

#include "platform/web/web_local.h"

WebState g_web;

bool PlatInit(bool offscreen) {
    g_web.nextDeadline = 0;
    return true;
}

EM_JS(int, WebJsOpenWindow, (const char* title, int width, int height), {
    return Module.qmOpenWindow(UTF8ToString(title), width, height) ? 1 : 0;
});

bool PlatCreateWindow(const char* titleSjis, int width, int height) {
    char title[256];
    if (PlatSjisToUtf8(titleSjis, std::strlen(titleSjis), title, sizeof title) < 0) title[0] = 0;
    g_web.width = width;
    g_web.height = height;
    if (!WebJsOpenWindow(title, width, height)) {
        std::fprintf(stderr, "quellmark: this page has no canvas to draw in\n");
        return false;
    }
    g_web.windowOpen = true;
    g_web.redrawAll = true;
    return true;
}

EM_JS(int, WebJsCanvasResized, (), { return Module.qmTakeResized() ? 1 : 0; });

// The game never ends itself in a page: closing the tab is the player's way out.
bool PlatPumpEvents() {
    if (WebJsCanvasResized()) g_web.redrawAll = true;
    return true;
}

EM_JS(int, WebJsPageVisible, (), { return document.hidden ? 0 : 1; });

// A hidden page (another tab, a minimised browser) runs no frame, like a minimised window.
EM_ASYNC_JS(void, WebJsWaitVisible, (), { await Module.qmWaitVisible(); });

void PlatWaitEvent() { WebJsWaitVisible(); }

bool PlatWindowActive() { return g_web.windowOpen && WebJsPageVisible(); }

void PlatShutdown() { g_web.windowOpen = false; }

EM_JS(double, WebJsNow, (), { return performance.now(); });
EM_JS(double, WebJsEpochMs, (), { return Date.now(); });

uint32_t PlatMilliseconds() {
    // A count from the page's clock that differs between visits: the title seeds the game's
    // random generator with it.
    static const double s_origin = WebJsEpochMs() - WebJsNow();
    return uint32_t(uint64_t(s_origin + WebJsNow()));
}

// The pace is kept where each frame ends; a second wait would only slow the page.
void PlatSleep(uint32_t ms) {}

EM_ASYNC_JS(void, WebJsWaitUntil, (double deadline), { await Module.qmWaitUntil(deadline); });
EM_JS(void, WebJsFrameEnded, (), { Module.qmFrameEnded(); });

// The game counts frames for its text, fades and waits: it runs 60 of them a second by the
// clock, on the animation frame nearest each 1/60 s deadline, whatever the display's rate. A
// frame that saw a fresh press is followed at once by the next (the one that shows what the
// press did), borrowing from the schedule, never more than two frames ahead of it.
void PlatWaitForNextFrame(bool followAtOnce) {
    const double period = 1000.0 / 60.0;
    WebJsFrameEnded();
    const double now = WebJsNow();
    if (g_web.nextDeadline == 0 || now > g_web.nextDeadline + 4 * period) {
        // First frame, or far behind (a hidden page, a stall): count afresh.
        g_web.nextDeadline = now + period;
        WebJsWaitUntil(now);
        return;
    }
    if (followAtOnce && now >= g_web.nextDeadline - 2 * period) {
        g_web.nextDeadline += period;
        return;
    }
    // Behind by a frame or more runs the next one at once, so a slow display still sees 60.
    if (now < g_web.nextDeadline) WebJsWaitUntil(g_web.nextDeadline);
    g_web.nextDeadline += period;
}

EM_ASYNC_JS(void, WebJsShowBox, (const char* caption, const char* text), {
    await Module.qmMessageBox(UTF8ToString(caption), UTF8ToString(text));
});

// A modal box over the page: the game waits until the player closes it.
void PlatMessageBox(const char* textSjis, const char* captionSjis) {
    char text[384];
    char caption[128];
    if (PlatSjisToUtf8(textSjis, std::strlen(textSjis), text, sizeof text) < 0)
        std::snprintf(text, sizeof text, "(unreadable text)");
    if (PlatSjisToUtf8(captionSjis, std::strlen(captionSjis), caption, sizeof caption) < 0)
        std::snprintf(caption, sizeof caption, "(unreadable caption)");
    ++g_platFrame.messageBoxCount;
    WebJsShowBox(caption, text);
    // The box held the loop; don't make the next frames race to catch up.
    g_web.nextDeadline = 0;
}
