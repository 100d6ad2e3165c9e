// present.cpp -- showing the composed 800 x 600 screen in a window of any size: the window's own
// pixels scaled by pixman (no OpenGL in the process), 4:3 with black bars, and the pointer mapped
// back into the game's pixels.
#include <cmath>
#include <cstdio>

#include "platform/plat_local.h"

namespace {

// The pixman format that writes straight into a window surface of this SDL format.
pixman_format_code_t PixmanFormatOf(Uint32 sdl) {
    switch (sdl) {
        case SDL_PIXELFORMAT_ARGB8888:
        case SDL_PIXELFORMAT_RGB888: return PIXMAN_x8r8g8b8;
        case SDL_PIXELFORMAT_ABGR8888:
        case SDL_PIXELFORMAT_BGR888: return PIXMAN_x8b8g8r8;
        case SDL_PIXELFORMAT_RGB565: return PIXMAN_r5g6b5;
        case SDL_PIXELFORMAT_RGB24: return PIXMAN_b8g8r8;  // bytes R, G, B in memory
        case SDL_PIXELFORMAT_BGR24: return PIXMAN_r8g8b8;
        default: return pixman_format_code_t(0);
    }
}

void ReleaseSurfaceImage() {
    if (g_plat.surfaceImage) pixman_image_unref(g_plat.surfaceImage);
    g_plat.surfaceImage = nullptr;
    g_plat.surface = nullptr;  // owned by the window
}

// The largest 4:3 picture that fits the window, centred; at scale 1 exactly the screen.
void PlaceView(int windowW, int windowH) {
    const int w = g_plat.width, h = g_plat.height;
    int vw = windowW, vh = windowW * h / w;
    if (vh > windowH) {
        vh = windowH;
        vw = windowH * w / h;
    }
    if (vw < 1) vw = 1;
    if (vh < 1) vh = 1;
    g_plat.view = {(windowW - vw) / 2, (windowH - vh) / 2, (windowW - vw) / 2 + vw, (windowH - vh) / 2 + vh};
    // Window pixels to screen pixels, sampled bilinearly.
    pixman_f_transform f;
    pixman_f_transform_init_identity(&f);
    const double sx = double(w) / vw, sy = double(h) / vh;
    f.m[0][0] = sx;
    f.m[0][2] = -g_plat.view.x0 * sx;
    f.m[1][1] = sy;
    f.m[1][2] = -g_plat.view.y0 * sy;
    pixman_transform_t t;
    pixman_transform_from_pixman_f_transform(&t, &f);
    pixman_image_set_transform(g_plat.canvasSource, &t);
}

bool ScaledView() { return g_plat.view.x1 - g_plat.view.x0 != g_plat.width || g_plat.view.y1 - g_plat.view.y0 != g_plat.height; }

bool StartFallbackRenderer(int windowW, int windowH) {
    if (!g_plat.fallbackRenderer) {
        std::fprintf(stderr, "quellmark: this display gives the window no pixels of its own; showing it through "
                             "an SDL renderer instead\n");
        g_plat.fallbackRenderer = SDL_CreateRenderer(g_plat.window, -1, 0);
        if (!g_plat.fallbackRenderer) return false;
        g_plat.fallbackTexture = SDL_CreateTexture(g_plat.fallbackRenderer, SDL_PIXELFORMAT_ARGB8888,
                                                   SDL_TEXTUREACCESS_STREAMING, g_plat.width, g_plat.height);
        if (!g_plat.fallbackTexture) return false;
        SDL_SetTextureScaleMode(g_plat.fallbackTexture, SDL_ScaleModeLinear);
    }
    PlaceView(windowW, windowH);
    return true;
}

// Fetches the window's pixels again after a change of size, and clears the bars.
bool RefreshSurface() {
    ReleaseSurfaceImage();
    g_plat.surfaceStale = false;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(g_plat.window, &ww, &wh);
    if (g_plat.fallbackRenderer) return StartFallbackRenderer(ww, wh);
    SDL_Surface* s = SDL_GetWindowSurface(g_plat.window);
    const pixman_format_code_t format = s ? PixmanFormatOf(s->format->format) : pixman_format_code_t(0);
    if (!s || !format) return StartFallbackRenderer(ww, wh);
    g_plat.surface = s;
    g_plat.surfaceImage = pixman_image_create_bits(format, s->w, s->h, static_cast<uint32_t*>(s->pixels), s->pitch);
    if (!g_plat.surfaceImage) return false;
    PlaceView(s->w, s->h);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
    return true;
}

}  // namespace

void PlatPresent(const PlatBox& changed) {
    if (!g_plat.window) return;
    PlatShowWindow();
    PlatBox box = changed;
    bool whole = false;
    if (g_plat.surfaceStale || (!g_plat.surfaceImage && !g_plat.fallbackRenderer)) {
        if (!RefreshSurface()) return;
        // A new surface shows nothing yet: the whole screen and its bars this time.
        box = {0, 0, g_plat.width, g_plat.height};
        whole = true;
    }
    if (g_plat.fallbackRenderer) {
        const SDL_Rect r = {box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0};
        SDL_UpdateTexture(g_plat.fallbackTexture, &r, g_plat.canvasPixels + box.y0 * g_plat.width + box.x0,
                          g_plat.width * 4);
        const SDL_Rect view = {g_plat.view.x0, g_plat.view.y0, g_plat.view.x1 - g_plat.view.x0,
                               g_plat.view.y1 - g_plat.view.y0};
        SDL_SetRenderDrawColor(g_plat.fallbackRenderer, 0, 0, 0, 255);
        SDL_RenderClear(g_plat.fallbackRenderer);
        SDL_RenderCopy(g_plat.fallbackRenderer, g_plat.fallbackTexture, nullptr, &view);
        SDL_RenderPresent(g_plat.fallbackRenderer);
        return;
    }
    SDL_Rect r;
    if (!ScaledView()) {
        // An exact copy.
        r = {g_plat.view.x0 + box.x0, g_plat.view.y0 + box.y0, box.x1 - box.x0, box.y1 - box.y0};
        pixman_image_composite32(PIXMAN_OP_SRC, g_plat.canvas, nullptr, g_plat.surfaceImage, box.x0, box.y0, 0, 0,
                                 r.x, r.y, r.w, r.h);
    } else {
        // The window pixels the box reaches, with one of margin for the filter.
        const double sx = double(g_plat.view.x1 - g_plat.view.x0) / g_plat.width;
        const double sy = double(g_plat.view.y1 - g_plat.view.y0) / g_plat.height;
        int x0 = g_plat.view.x0 + int(std::floor(box.x0 * sx)) - 1, y0 = g_plat.view.y0 + int(std::floor(box.y0 * sy)) - 1;
        int x1 = g_plat.view.x0 + int(std::ceil(box.x1 * sx)) + 1, y1 = g_plat.view.y0 + int(std::ceil(box.y1 * sy)) + 1;
        x0 = x0 < g_plat.view.x0 ? g_plat.view.x0 : x0;
        y0 = y0 < g_plat.view.y0 ? g_plat.view.y0 : y0;
        x1 = x1 > g_plat.view.x1 ? g_plat.view.x1 : x1;
        y1 = y1 > g_plat.view.y1 ? g_plat.view.y1 : y1;
        if (x1 <= x0 || y1 <= y0) return;
        r = {x0, y0, x1 - x0, y1 - y0};
        pixman_image_composite32(PIXMAN_OP_SRC, g_plat.canvasSource, nullptr, g_plat.surfaceImage, x0, y0, 0, 0, x0,
                                 y0, r.w, r.h);
    }
    if (whole) {
        SDL_UpdateWindowSurface(g_plat.window);  // the bars too
    } else {
        SDL_UpdateWindowSurfaceRects(g_plat.window, &r, 1);
    }
}

void PlatStopPresenter() {
    ReleaseSurfaceImage();
    if (g_plat.canvasSource) pixman_image_unref(g_plat.canvasSource);
    g_plat.canvasSource = nullptr;
    if (g_plat.fallbackTexture) SDL_DestroyTexture(g_plat.fallbackTexture);
    g_plat.fallbackTexture = nullptr;
    if (g_plat.fallbackRenderer) SDL_DestroyRenderer(g_plat.fallbackRenderer);
    g_plat.fallbackRenderer = nullptr;
}

bool PlatStartPresenter() {
    g_plat.canvasSource = pixman_image_create_bits(PIXMAN_a8r8g8b8, g_plat.width, g_plat.height, g_plat.canvasPixels,
                                                   g_plat.width * 4);
    if (!g_plat.canvasSource) return false;
    pixman_image_set_filter(g_plat.canvasSource, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_repeat(g_plat.canvasSource, PIXMAN_REPEAT_PAD);
    g_plat.surfaceStale = true;
    return true;
}

void PlatWindowToGame(int wx, int wy, int* gx, int* gy) {
    g_plat.pointerWindowX = wx;
    g_plat.pointerWindowY = wy;
    const PlatBox& v = g_plat.view;
    const int vw = v.x1 - v.x0, vh = v.y1 - v.y0;
    if (vw <= 0 || vh <= 0) {
        *gx = wx;
        *gy = wy;
        return;
    }
    *gx = int(std::floor(double(wx - v.x0) * g_plat.width / vw));
    *gy = int(std::floor(double(wy - v.y0) * g_plat.height / vh));
}

bool PlatPointerOverView() {
    const PlatBox& v = g_plat.view;
    if (v.x1 <= v.x0) return true;  // nothing presented yet: the window is the screen
    return g_plat.pointerWindowX >= v.x0 && g_plat.pointerWindowX < v.x1 && g_plat.pointerWindowY >= v.y0 &&
           g_plat.pointerWindowY < v.y1;
}

void PlatToggleFullscreen() {
    if (!g_plat.window || g_plat.headless) return;
    const bool want = !g_plat.fullscreen;
    if (SDL_SetWindowFullscreen(g_plat.window, want ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        std::fprintf(stderr, "quellmark: fullscreen: %s\n", SDL_GetError());
        return;
    }
    g_plat.fullscreen = want;
    PlatSetSettingInt("fullscreen", want ? 1 : 0);
    g_plat.surfaceStale = true;
    g_plat.redrawAll = true;
}

void PlatWindowGeometry(int* windowW, int* windowH, int* viewX, int* viewY, int* viewW, int* viewH) {
    *windowW = *windowH = 0;
    if (g_plat.window) SDL_GetWindowSize(g_plat.window, windowW, windowH);
    *viewX = g_plat.view.x0;
    *viewY = g_plat.view.y0;
    *viewW = g_plat.view.x1 - g_plat.view.x0;
    *viewH = g_plat.view.y1 - g_plat.view.y0;
}

void PlatSetWindowSize(int width, int height) {
    if (!g_plat.window) return;
    SDL_SetWindowSize(g_plat.window, width, height);
    g_plat.surfaceStale = true;
}

void PlatPresentWhole() { PlatPresent({0, 0, g_plat.width, g_plat.height}); }
