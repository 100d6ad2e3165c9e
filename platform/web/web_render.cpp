// web_render.cpp -- pictures and frames in the browser. Pictures decode with stb_image into the
// page's own canvases; each frame is recorded as the native game records it and drawn by the
// page's 2D canvas (drawImage through each quad's affine map, its alpha, a clip for a turned
// quad), at the canvas's own resolution, only where it differs from the frame before.
#include <emscripten.h>

#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/web/web_local.h"


void WebDrawTextCall(const PlatTextCall& call);  // web_text.cpp

namespace {

constexpr int kMaxPictureSide = 4096;

}  // namespace

struct PlatPicture {
    uint8_t* rgba;  // straight (not premultiplied) RGBA rows, as the canvas takes them
    int width, height;
};

struct PlatTexture {
    int id;  // the page's canvas holding the picture
    int width, height;
    char name[64];
};

bool PlatImageInfo(const uint8_t* data, size_t length, int* width, int* height) {
    int w, h, channels;
    if (!data || length == 0 || length > 0x7fffffff || !stbi_info_from_memory(data, int(length), &w, &h, &channels))
        return false;
    if (w <= 0 || h <= 0 || w > kMaxPictureSide || h > kMaxPictureSide) return false;
    *width = w;
    *height = h;
    return true;
}

PlatPicture* PlatDecodePicture(const uint8_t* data, size_t length) {
    int w, h, channels;
    // The size is checked first: a picture that claims sides past 4096 is refused before the
    // decoder spends seconds or gigabytes on it.
    if (!PlatImageInfo(data, length, &w, &h)) return nullptr;
    uint8_t* rgba = stbi_load_from_memory(data, int(length), &w, &h, &channels, 4);
    if (!rgba) return nullptr;
    return new PlatPicture{rgba, w, h};
}

// Each cell the average of the pixels it covers, weighed by their alpha (what premultiplied
// pixels would give): thumbnails keep every detail's share instead of one sample in a hundred.
PlatPicture* PlatShrinkPicture(PlatPicture* picture, int width, int height) {
    if (!picture) return nullptr;
    if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide || picture->width <= 0 ||
        picture->height <= 0) {
        PlatFreePicture(picture);
        return nullptr;
    }
    uint8_t* out = static_cast<uint8_t*>(std::malloc(size_t(width) * size_t(height) * 4));
    if (!out) {
        PlatFreePicture(picture);
        return nullptr;
    }
    const int fw = picture->width, fh = picture->height;
    for (int dy = 0; dy < height; ++dy) {
        int y0 = int(int64_t(dy) * fh / height), y1 = int(int64_t(dy + 1) * fh / height);
        if (y0 > fh - 1) y0 = fh - 1;
        if (y1 <= y0) y1 = y0 + 1;
        for (int dx = 0; dx < width; ++dx) {
            int x0 = int(int64_t(dx) * fw / width), x1 = int(int64_t(dx + 1) * fw / width);
            if (x0 > fw - 1) x0 = fw - 1;
            if (x1 <= x0) x1 = x0 + 1;
            uint64_t r = 0, g = 0, b = 0, a = 0, n = 0;
            for (int y = y0; y < y1; ++y) {
                const uint8_t* p = picture->rgba + (size_t(y) * size_t(fw) + size_t(x0)) * 4;
                for (int x = x0; x < x1; ++x, p += 4) {
                    r += uint64_t(p[0]) * p[3];
                    g += uint64_t(p[1]) * p[3];
                    b += uint64_t(p[2]) * p[3];
                    a += p[3];
                    ++n;
                }
            }
            uint8_t* o = out + (size_t(dy) * size_t(width) + size_t(dx)) * 4;
            o[0] = uint8_t(a ? (r + a / 2) / a : 0);
            o[1] = uint8_t(a ? (g + a / 2) / a : 0);
            o[2] = uint8_t(a ? (b + a / 2) / a : 0);
            o[3] = uint8_t((a + n / 2) / n);
        }
    }
    PlatFreePicture(picture);
    return new PlatPicture{out, width, height};
}

void PlatFreePicture(PlatPicture* picture) {
    if (!picture) return;
    stbi_image_free(picture->rgba);
    delete picture;
}

EM_JS(int, WebJsCreateTexture, (const uint8_t* rgba, int width, int height), {
    return Module.qmCreateTexture(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
});
EM_JS(void, WebJsReleaseTexture, (int id), { Module.qmReleaseTexture(id); });

PlatTexture* PlatTextureFromPicture(PlatPicture* picture) {
    if (!picture) return nullptr;
    const int id = WebJsCreateTexture(picture->rgba, picture->width, picture->height);
    PlatTexture* t = id < 0 ? nullptr : new PlatTexture{id, picture->width, picture->height, ""};
    PlatFreePicture(picture);
    if (t) ++g_web.textureEpoch;
    return t;
}

PlatTexture* PlatCreateTexture(const uint8_t* data, size_t length) {
    return PlatTextureFromPicture(PlatDecodePicture(data, length));
}

void PlatReleaseTexture(PlatTexture* texture) {
    if (!texture) return;
    ++g_web.textureEpoch;
    WebJsReleaseTexture(texture->id);
    delete texture;
}

void PlatSetTextureName(PlatTexture* texture, const char* utf8Name) {
    if (texture) std::snprintf(texture->name, sizeof texture->name, "%s", utf8Name);
}

// No threads in the page: the job runs at once, before the window opens.
void PlatStartBackgroundJob(void (*job)()) { job(); }
void PlatWaitBackgroundJob() {}

void PlatEndFrame(bool present) {
    if (present) WebPresentFrame();
}

// ---- drawing into the page's canvas ------------------------------------------------------------

EM_JS(int, WebJsBeginDraw, (int x0, int y0, int x1, int y1, uint32_t clearArgb), {
    return Module.qmBeginDraw(x0, y0, x1, y1, clearArgb) ? 1 : 0;
});
EM_JS(void, WebJsEndDraw, (), { Module.qmEndDraw(); });
EM_JS(void, WebJsDrawQuad, (int id, int alpha, const double* m, int turned), {
    Module.qmDrawQuad(id, alpha, HEAPF64.subarray(m >> 3, (m >> 3) + 18), turned != 0);
});

namespace {

using Box = PlatBox;

PlatFrameRecord s_shown;  // the frame last drawn, to find what changed
uint32_t s_shownEpoch;
bool s_shownValid;

bool Empty(const Box& b) { return PlatBoxEmpty(b); }
void Unite(Box* r, bool* any, const Box& b) { PlatUniteBox(r, any, b); }

// The pixels a quad touches, in pixel-edge coordinates (the game keeps vertices half a pixel
// up and left), with a pixel of margin for the filter.
Box QuadBox(const PlatDrawCall& c) {
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (const ScreenVertex& v : c.vertices) {
        const double x = double(v.x) + 0.5, y = double(v.y) + 0.5;
        x0 = x < x0 ? x : x0, x1 = x > x1 ? x : x1, y0 = y < y0 ? y : y0, y1 = y > y1 ? y : y1;
    }
    const double big = 1 << 20;
    auto clamp = [big](double v) { return int(v < -big ? -big : v > big ? big : v); };
    return {clamp(std::floor(x0) - 1), clamp(std::floor(y0) - 1), clamp(std::ceil(x1) + 1), clamp(std::ceil(y1) + 1)};
}

Box TextBox(const PlatTextCall& t) { return {t.rect.left, t.rect.top, t.rect.right, t.rect.bottom}; }

void UniteText(const PlatTextCall& was, const PlatTextCall& now, Box* damage, bool* any) {
    Unite(damage, any, TextBox(now));
    Unite(damage, any, TextBox(was));
}

// The area to draw: all of the screen when the frames cannot be compared call by call, none
// when they are equal, else what the changed calls cover, before and now.
bool FindDamage(Box* damage) {
    const Box screen = {0, 0, g_web.width, g_web.height};
    *damage = screen;
    if (!s_shownValid || g_web.redrawAll || s_shownEpoch != g_web.textureEpoch) return true;
    bool any = false;
    if (!PlatUniteChanges(g_platFrame, s_shown, QuadBox, UniteText, damage, &any)) return true;
    if (!any) return false;
    *damage = PlatIntersect(*damage, screen);
    return !Empty(*damage);
}

bool Touches(const Box& a, const Box& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

bool AxisAligned(const ScreenVertex* v) {
    return (v[0].y == v[1].y && v[2].y == v[3].y && v[0].x == v[3].x && v[1].x == v[2].x) ||
           (v[0].x == v[1].x && v[2].x == v[3].x && v[0].y == v[3].y && v[1].y == v[2].y);
}

// One quad: the picture's pixels mapped onto the quad's corners by the affine map their
// texture coordinates give (from corners 0, 1 and 3: the quad is a parallelogram).
void DrawQuadCall(const PlatDrawCall& call) {
    const PlatTexture* t = call.texture;
    // An empty slot draws nothing: the scene only shows pictures it has loaded.
    if (!t) return;
    const ScreenVertex* v = call.vertices;
    const int alpha = int(v[0].diffuse >> 24);
    if (alpha == 0) return;
    const double w = t->width, h = t->height;
    const double tx0 = v[0].u * w, ty0 = v[0].v * h;
    const double ax = v[1].u * w - tx0, ay = v[1].v * h - ty0, bx = v[3].u * w - tx0, by = v[3].v * h - ty0;
    const double det = ax * by - ay * bx;
    if (std::fabs(det) < 1e-9) return;
    const double kx = double(v[1].x) - v[0].x, ky = double(v[1].y) - v[0].y;
    const double lx = double(v[3].x) - v[0].x, ly = double(v[3].y) - v[0].y;
    // Screen = S * (texel - t0) + corner0, with S taking (a, b) to (k, l).
    const double ia = by / det, ib = -bx / det, ic = -ay / det, id = ax / det;
    double m[18];
    m[0] = kx * ia + lx * ic;
    m[1] = ky * ia + ly * ic;
    m[2] = kx * ib + lx * id;
    m[3] = ky * ib + ly * id;
    m[4] = double(v[0].x) + 0.5 - m[0] * tx0 - m[2] * ty0;
    m[5] = double(v[0].y) + 0.5 - m[1] * tx0 - m[3] * ty0;
    // The part of the picture the quad shows, clamped to the picture.
    double sx0 = w, sy0 = h, sx1 = 0, sy1 = 0;
    for (int i = 0; i < 4; ++i) {
        const double su = v[i].u * w, sv = v[i].v * h;
        sx0 = su < sx0 ? su : sx0, sx1 = su > sx1 ? su : sx1, sy0 = sv < sy0 ? sv : sy0, sy1 = sv > sy1 ? sv : sy1;
    }
    m[6] = sx0 < 0 ? 0 : sx0;
    m[7] = sy0 < 0 ? 0 : sy0;
    m[8] = (sx1 > w ? w : sx1) - m[6];
    m[9] = (sy1 > h ? h : sy1) - m[7];
    if (m[8] <= 0 || m[9] <= 0) return;
    // The corners, for the clip of a turned quad: its edges stay those of the quad.
    for (int i = 0; i < 4; ++i) {
        m[10 + i * 2] = double(v[i].x) + 0.5;
        m[11 + i * 2] = double(v[i].y) + 0.5;
    }
    WebJsDrawQuad(t->id, alpha, m, AxisAligned(v) ? 0 : 1);
}

void RememberShown() {
    PlatKeepFrame(&s_shown, g_platFrame);
    s_shownEpoch = g_web.textureEpoch;
    s_shownValid = true;
    g_web.redrawAll = false;
}

}  // namespace

void WebPresentFrame() {
    if (!g_web.windowOpen) return;
    Box damage;
    if (!FindDamage(&damage)) return;  // the canvas already shows this frame
    const PlatFrameRecord& f = g_platFrame;
    // The page clips to the box (widened to whole canvas pixels) and fills it with the clear
    // colour; false when the canvas has no room to draw in (a hidden page).
    if (!WebJsBeginDraw(damage.x0, damage.y0, damage.x1, damage.y1, f.clearArgb)) return;
    const int draws = f.drawCount < kMaxRecordedDraws ? f.drawCount : kMaxRecordedDraws;
    const int texts = f.textCount < kMaxRecordedTexts ? f.textCount : kMaxRecordedTexts;
    int text = 0;
    for (int i = 0; i <= draws; ++i) {
        for (; text < texts && f.texts[text].drawIndex <= i; ++text)
            if (Touches(TextBox(f.texts[text]), damage)) WebDrawTextCall(f.texts[text]);
        if (i == draws) break;
        if (Touches(QuadBox(f.draws[i]), damage)) DrawQuadCall(f.draws[i]);
    }
    WebJsEndDraw();
    RememberShown();
}
