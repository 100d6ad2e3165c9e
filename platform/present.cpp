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

// Only 32-bit pixels with red in the third byte are composed into directly; other windows
// show the low target through pixman's conversion.
bool ComposableFormat(Uint32 sdl) { return sdl == SDL_PIXELFORMAT_ARGB8888 || sdl == SDL_PIXELFORMAT_RGB888; }

void ReleaseSurface() {
    PlatDropTarget(&g_plat.screen, false);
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
    // View pixels to low-target pixels, sampled bilinearly.
    if (!g_plat.lowSource) return;
    pixman_f_transform f;
    pixman_f_transform_init_identity(&f);
    f.m[0][0] = double(w) / vw;
    f.m[1][1] = double(h) / vh;
    pixman_transform_t t;
    pixman_transform_from_pixman_f_transform(&t, &f);
    pixman_image_set_transform(g_plat.lowSource, &t);
}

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

// Fetches the window's pixels again after a change of size or state: the view placed anew,
// the bars cleared, and the screen target pointed at the view's part of the pixels.
bool RefreshSurface() {
    ReleaseSurface();
    g_plat.surfaceStale = false;
    g_plat.redrawAll = true;
    g_plat.presentWhole = true;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(g_plat.window, &ww, &wh);
    if (g_plat.fallbackRenderer) return StartFallbackRenderer(ww, wh);
    SDL_Surface* s = SDL_GetWindowSurface(g_plat.window);
    if (!s || !PixmanFormatOf(s->format->format)) return StartFallbackRenderer(ww, wh);
    g_plat.surface = s;
    PlaceView(s->w, s->h);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
    if (!ComposableFormat(s->format->format) || (s->pitch & 3)) return true;  // through the low target
    const PlatBox& v = g_plat.view;
    uint32_t* first = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + size_t(v.y0) * size_t(s->pitch)) + v.x0;
    const int vw = v.x1 - v.x0, vh = v.y1 - v.y0;
    // A view of exactly 800 x 600 composes at scale 1, as the game's own pixels.
    const double sx = vw == g_plat.width ? 1.0 : double(vw) / g_plat.width;
    const double sy = vh == g_plat.height ? 1.0 : double(vh) / g_plat.height;
    return PlatSetTarget(&g_plat.screen, first, s->pitch / 4, vw, vh, PixmanFormatOf(s->format->format), sx, sy);
}

// The window rectangle of a box of view pixels.
SDL_Rect WindowRect(const PlatBox& b) { return {g_plat.view.x0 + b.x0, g_plat.view.y0 + b.y0, b.x1 - b.x0, b.y1 - b.y0}; }

void Update(const SDL_Rect& r) {
    if (g_plat.presentWhole) {
        SDL_UpdateWindowSurface(g_plat.window);  // the bars too
        g_plat.presentWhole = false;
    } else if (r.w > 0 && r.h > 0) {
        SDL_UpdateWindowSurfaceRects(g_plat.window, &r, 1);
    }
}

}  // namespace

bool PlatPrepareScreen() {
    if (!g_plat.window) return false;
    // Shown with its first frame: showing makes the pixels stale, so it comes first.
    PlatShowWindow();
    if (g_plat.surfaceStale || (!g_plat.surface && !g_plat.fallbackRenderer)) return RefreshSurface();
    return true;
}

void PlatShowScreen(const PlatBox& box) {
    Update(WindowRect(box));
}

void PlatShowLow() {
    const PlatTarget& low = g_plat.low;
    if (g_plat.fallbackRenderer) {
        SDL_UpdateTexture(g_plat.fallbackTexture, nullptr, low.pixels, low.stride * 4);
        const SDL_Rect view = WindowRect({0, 0, g_plat.view.x1 - g_plat.view.x0, g_plat.view.y1 - g_plat.view.y0});
        SDL_SetRenderDrawColor(g_plat.fallbackRenderer, 0, 0, 0, 255);
        SDL_RenderClear(g_plat.fallbackRenderer);
        SDL_RenderCopy(g_plat.fallbackRenderer, g_plat.fallbackTexture, nullptr, &view);
        SDL_RenderPresent(g_plat.fallbackRenderer);
        return;
    }
    SDL_Surface* s = g_plat.surface;
    if (!s) return;
    pixman_image_t* dest = pixman_image_create_bits(PixmanFormatOf(s->format->format), s->w, s->h,
                                                    static_cast<uint32_t*>(s->pixels), s->pitch);
    if (!dest) return;
    const PlatBox& v = g_plat.view;
    const int vw = v.x1 - v.x0, vh = v.y1 - v.y0;
    if (vw == g_plat.width && vh == g_plat.height) {
        pixman_image_composite32(PIXMAN_OP_SRC, low.image, nullptr, dest, 0, 0, 0, 0, v.x0, v.y0, vw, vh);
    } else {
        // The source's transform maps view pixels to low ones: the view's origin is added here.
        pixman_image_composite32(PIXMAN_OP_SRC, g_plat.lowSource, nullptr, dest, 0, 0, 0, 0, v.x0, v.y0, vw, vh);
    }
    pixman_image_unref(dest);
    Update(WindowRect({0, 0, vw, vh}));
}

void PlatStopPresenter() {
    ReleaseSurface();
    if (g_plat.lowSource) pixman_image_unref(g_plat.lowSource);
    g_plat.lowSource = nullptr;
    if (g_plat.fallbackTexture) SDL_DestroyTexture(g_plat.fallbackTexture);
    g_plat.fallbackTexture = nullptr;
    if (g_plat.fallbackRenderer) SDL_DestroyRenderer(g_plat.fallbackRenderer);
    g_plat.fallbackRenderer = nullptr;
}

bool PlatStartPresenter() {
    // The low target's pixels are made now: its scaled source stays valid for the run.
    if (!PlatEnsureLowTarget()) return false;
    g_plat.lowSource = pixman_image_create_bits(PIXMAN_a8r8g8b8, g_plat.width, g_plat.height, g_plat.low.pixels,
                                                g_plat.width * 4);
    if (!g_plat.lowSource) return false;
    pixman_image_set_filter(g_plat.lowSource, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_repeat(g_plat.lowSource, PIXMAN_REPEAT_PAD);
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

void PlatPresentWhole() {
    if (g_plat.screen.image) PlatShowScreen({0, 0, g_plat.screen.w, g_plat.screen.h});
    else if (g_plat.low.image) PlatShowLow();
}
