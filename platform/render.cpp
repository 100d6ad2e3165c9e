// render.cpp -- textures from pictures in memory, textured quads, frames and screenshots.
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

#include "platform/plat_local.h"

PlatFrameRecord g_platFrame;

void PlatWaitForFrameDeadline();  // window.cpp

namespace {

bool Drawing() { return g_plat.renderer && (!g_plat.scripted || g_plat.renderFrame); }

constexpr uint32_t kMaxPictureSide = 4096;

uint32_t Big32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint32_t Little32(const uint8_t* p) { return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]; }

// The game's pictures are PNG (BMP for tests). Anything else, and any picture that claims
// sides past 4096 pixels, is refused before a decoder spends seconds or gigabytes on it.
bool PictureHeader(const uint8_t* data, size_t length, uint32_t* width, uint32_t* height) {
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    uint32_t w = 0, h = 0;
    if (length >= 24 && std::memcmp(data, kPng, 8) == 0 && std::memcmp(data + 12, "IHDR", 4) == 0) {
        w = Big32(data + 16);
        h = Big32(data + 20);
        // Every chunk must lie inside the buffer and IEND must close it: a decoder that reads
        // past the end of a broken file can otherwise spin for ever.
        size_t at = 8;
        bool ended = false;
        while (!ended && at + 12 <= length) {
            const uint32_t chunk = Big32(data + at);
            if (chunk > length - at - 12) return false;
            ended = std::memcmp(data + at + 4, "IEND", 4) == 0;
            at += 12 + size_t(chunk);
        }
        if (!ended) return false;
    } else if (length >= 26 && data[0] == 'B' && data[1] == 'M') {
        w = Little32(data + 18);
        const int32_t signedHeight = int32_t(Little32(data + 22));
        h = signedHeight < 0 ? uint32_t(-int64_t(signedHeight)) : uint32_t(signedHeight);
    } else {
        return false;
    }
    *width = w;
    *height = h;
    return w > 0 && h > 0 && w <= kMaxPictureSide && h <= kMaxPictureSide;
}

bool PlausiblePicture(const uint8_t* data, size_t length) {
    uint32_t w, h;
    return PictureHeader(data, length, &w, &h);
}

SDL_Surface* DecodePicture(const uint8_t* data, size_t length) {
    if (!data || length == 0 || length > 0x7fffffff || !PlausiblePicture(data, length)) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(data, int(length));
    if (!rw) return nullptr;
    return IMG_Load_RW(rw, 1);
}

}  // namespace

bool PlatImageInfo(const uint8_t* data, size_t length, int* width, int* height) {
    // The size is in the header: nothing needs decoding to learn it.
    uint32_t w, h;
    if (!data || !PictureHeader(data, length, &w, &h)) return false;
    *width = int(w);
    *height = int(h);
    return true;
}

struct PlatPicture {
    SDL_Surface* argb;
};

PlatPicture* PlatDecodePicture(const uint8_t* data, size_t length) {
    SDL_Surface* decoded = DecodePicture(data, length);
    if (!decoded) return nullptr;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(decoded);
    if (!argb) return nullptr;
    return new PlatPicture{argb};
}

void PlatFreePicture(PlatPicture* picture) {
    if (!picture) return;
    SDL_FreeSurface(picture->argb);
    delete picture;
}

PlatTexture* PlatCreateTexture(const uint8_t* data, size_t length) {
    return PlatTextureFromPicture(PlatDecodePicture(data, length));
}

PlatTexture* PlatTextureFromPicture(PlatPicture* picture) {
    if (!picture) return nullptr;
    SDL_Surface* argb = picture->argb;
    delete picture;
    PlatTexture* t = new PlatTexture();
    ++g_plat.textureEpoch;
    t->width = argb->w;
    t->height = argb->h;
    if (g_plat.renderer) {
        t->texture = SDL_CreateTextureFromSurface(g_plat.renderer, argb);
        if (!t->texture) {
            SDL_FreeSurface(argb);
            delete t;
            return nullptr;
        }
        SDL_SetTextureBlendMode(t->texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t->texture, SDL_ScaleModeLinear);
    }
    SDL_FreeSurface(argb);
    return t;
}

void PlatReleaseTexture(PlatTexture* texture) {
    if (!texture) return;
    ++g_plat.textureEpoch;
    if (texture->texture) SDL_DestroyTexture(texture->texture);
    delete texture;
}

void PlatSetTextureName(PlatTexture* texture, const char* utf8Name) {
    if (texture) std::snprintf(texture->name, sizeof texture->name, "%s", utf8Name);
}

const char* PlatTextureName(const PlatTexture* texture) { return texture ? texture->name : ""; }

void PlatBeginFrame(uint32_t clearArgb) {
    g_platFrame.clearArgb = clearArgb;
    g_platFrame.drawCount = 0;
    g_platFrame.textCount = 0;
    g_platFrame.messageBoxCount = 0;
}

void PlatDrawQuad(PlatTexture* texture, const ScreenVertex vertices[4]) {
    if (g_platFrame.drawCount < kMaxRecordedDraws) {
        PlatDrawCall& call = g_platFrame.draws[g_platFrame.drawCount];
        call.texture = texture;
        std::memcpy(call.vertices, vertices, sizeof call.vertices);
    }
    ++g_platFrame.drawCount;
}

namespace {

// The frame last drawn, to find what changed; its texture epoch tells whether a pointer in
// it could now name another picture.
PlatFrameRecord s_shown;
uint32_t s_shownEpoch;
bool s_shownValid;
PlatRenderCounts s_counts;

void DrawQuadNow(const PlatDrawCall& call) {
    // An empty slot draws nothing: the scene only shows pictures it has loaded.
    if (!call.texture || !call.texture->texture) return;
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        const ScreenVertex& s = call.vertices[i];
        // Our positions sit half a pixel up and left of the pixel corners SDL addresses.
        v[i].position.x = s.x + 0.5f;
        v[i].position.y = s.y + 0.5f;
        v[i].color.a = Uint8(s.diffuse >> 24);
        v[i].color.r = Uint8(s.diffuse >> 16);
        v[i].color.g = Uint8(s.diffuse >> 8);
        v[i].color.b = Uint8(s.diffuse);
        v[i].tex_coord.x = s.u;
        v[i].tex_coord.y = s.v;
    }
    static const int kFan[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(g_plat.renderer, call.texture->texture, v, 4, kFan, 6);
}

bool SameDraw(const PlatDrawCall& a, const PlatDrawCall& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool SameText(const PlatTextCall& a, const PlatTextCall& b) {
    return a.font == b.font && std::memcmp(&a.rect, &b.rect, sizeof a.rect) == 0 && a.format == b.format &&
           a.argb == b.argb && a.drawIndex == b.drawIndex && a.length == b.length &&
           std::memcmp(a.bytes, b.bytes, size_t(a.length)) == 0;
}

// Grows r to hold the pixels a quad may touch (a pixel of margin for filtering).
void AddQuad(SDL_Rect* r, bool* any, const PlatDrawCall& c) {
    float x0 = c.vertices[0].x, x1 = x0, y0 = c.vertices[0].y, y1 = y0;
    for (const ScreenVertex& v : c.vertices) {
        x0 = v.x < x0 ? v.x : x0;
        x1 = v.x > x1 ? v.x : x1;
        y0 = v.y < y0 ? v.y : y0;
        y1 = v.y > y1 ? v.y : y1;
    }
    SDL_Rect q = {int(x0) - 2, int(y0) - 2, int(x1 - x0) + 5, int(y1 - y0) + 5};
    if (*any) SDL_UnionRect(r, &q, r);
    else *r = q;
    *any = true;
}

void AddText(SDL_Rect* r, bool* any, const PlatTextCall& t) {
    SDL_Rect q = {t.rect.left, t.rect.top, t.rect.right - t.rect.left, t.rect.bottom - t.rect.top};
    if (*any) SDL_UnionRect(r, &q, r);
    else *r = q;
    *any = true;
}

// The area to redraw: the whole screen when the frames cannot be compared call by call,
// nothing when they are equal, else the union of what the changed calls cover, before and now.
bool FindDamage(SDL_Rect* damage) {
    const PlatFrameRecord& now = g_platFrame;
    const SDL_Rect screen = {0, 0, g_plat.width, g_plat.height};
    *damage = screen;
    bool fits = now.drawCount <= kMaxRecordedDraws && now.textCount <= kMaxRecordedTexts;
    for (int i = 0; fits && i < now.textCount; ++i) fits = now.texts[i].length <= kMaxRecordedTextBytes;
    const bool keeps = g_plat.backBufferKept || g_plat.canvas;
    if (!fits || !s_shownValid || g_plat.redrawAll || !keeps || s_shownEpoch != g_plat.textureEpoch ||
        g_plat.scripted || g_plat.fullRedraw || now.clearArgb != s_shown.clearArgb || now.drawCount != s_shown.drawCount ||
        now.textCount != s_shown.textCount)
        return true;
    bool any = false;
    for (int i = 0; i < now.drawCount; ++i) {
        if (SameDraw(now.draws[i], s_shown.draws[i])) continue;
        AddQuad(damage, &any, now.draws[i]);
        AddQuad(damage, &any, s_shown.draws[i]);
    }
    for (int i = 0; i < now.textCount; ++i) {
        if (SameText(now.texts[i], s_shown.texts[i])) continue;
        AddText(damage, &any, now.texts[i]);
        AddText(damage, &any, s_shown.texts[i]);
    }
    if (!any) return false;
    return SDL_IntersectRect(damage, &screen, damage) == SDL_TRUE;
}

// Draws the recorded frame inside the damaged area, texts at their place among the quads.
void Replay(const SDL_Rect& damage) {
    const PlatFrameRecord& f = g_platFrame;
    SDL_Renderer* r = g_plat.renderer;
    SDL_RenderSetClipRect(r, &damage);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, (f.clearArgb >> 16) & 0xff, (f.clearArgb >> 8) & 0xff, f.clearArgb & 0xff,
                           (f.clearArgb >> 24) & 0xff);
    SDL_RenderFillRect(r, &damage);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    int text = 0;
    for (int i = 0; i <= f.drawCount; ++i) {
        while (text < f.textCount && f.texts[text].drawIndex <= i) DrawTextCall(f.texts[text++], damage);
        if (i == f.drawCount) break;
        // Only the quads that can touch the damaged area.
        SDL_Rect box;
        bool any = false;
        AddQuad(&box, &any, f.draws[i]);
        if (SDL_HasIntersection(&box, &damage)) DrawQuadNow(f.draws[i]);
    }
    SDL_RenderSetClipRect(r, nullptr);
}

void RememberShown() {
    const PlatFrameRecord& f = g_platFrame;
    s_shown.clearArgb = f.clearArgb;
    s_shown.drawCount = f.drawCount;
    s_shown.textCount = f.textCount;
    const int draws = f.drawCount < kMaxRecordedDraws ? f.drawCount : kMaxRecordedDraws;
    std::memcpy(s_shown.draws, f.draws, sizeof(PlatDrawCall) * size_t(draws));
    const int texts = f.textCount < kMaxRecordedTexts ? f.textCount : kMaxRecordedTexts;
    for (int i = 0; i < texts; ++i) {
        const PlatTextCall& t = f.texts[i];
        PlatTextCall& k = s_shown.texts[i];
        k.font = t.font, k.rect = t.rect, k.format = t.format, k.argb = t.argb;
        k.drawIndex = t.drawIndex, k.length = t.length;
        const int n = t.length < kMaxRecordedTextBytes ? t.length : kMaxRecordedTextBytes;
        std::memcpy(k.bytes, t.bytes, size_t(n));
    }
    s_shownEpoch = g_plat.textureEpoch;
    s_shownValid = true;
    g_plat.redrawAll = false;
}

}  // namespace

// The first presented frame, timed from the moment a benchmark started the process.
void ReportFirstFrame() {
    static bool s_reported;
    if (s_reported) return;
    s_reported = true;
    const char* t0 = std::getenv("QUELLMARK_BENCH_T0_NS");
    if (!t0) return;
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const double ms = (double(now.tv_sec) * 1e9 + double(now.tv_nsec) - std::strtod(t0, nullptr)) / 1e6;
    std::fprintf(stderr, "first-frame-ms %.1f\n", ms);
    if (std::getenv("QUELLMARK_BENCH_EXIT")) g_plat.quit = true;
}

void PlatEndFrame(bool present) {
    if (present && Drawing()) {
        SDL_Rect damage;
        if (FindDamage(&damage)) {
            const bool full = damage.w == g_plat.width && damage.h == g_plat.height;
            ++(full ? s_counts.full : s_counts.partial);
            if (!full) s_counts.dirtyPixels += long(damage.w) * damage.h;
            if (g_plat.canvas) SDL_SetRenderTarget(g_plat.renderer, g_plat.canvas);
            Replay(damage);
            if (g_plat.canvas) {
                SDL_SetRenderTarget(g_plat.renderer, nullptr);
                SDL_RenderCopy(g_plat.renderer, g_plat.canvas, nullptr, nullptr);
            }
            if ((g_plat.scripted || g_plat.capture) && g_plat.lastPixels) {
                SDL_RenderReadPixels(g_plat.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, g_plat.lastPixels,
                                     g_plat.width * 4);
            }
            SDL_RenderPresent(g_plat.renderer);
            RememberShown();
            ReportFirstFrame();
        } else {
            // The same picture as the last frame: the window already shows it.
            ++s_counts.skipped;
        }
    }
    if (!g_plat.scripted && !g_plat.unpaced) PlatWaitForFrameDeadline();
}

PlatRenderCounts PlatRenderStats() { return s_counts; }

namespace {
std::thread s_job;
}  // namespace

void PlatStartBackgroundJob(void (*job)()) {
    PlatWaitBackgroundJob();
    s_job = std::thread(job);
}

void PlatWaitBackgroundJob() {
    if (s_job.joinable()) s_job.join();
}

void PlatSetFullRedraw(bool full) { g_plat.fullRedraw = full; }
void PlatSetUnpaced(bool unpaced) { g_plat.unpaced = unpaced; }

void PlatFinishDrawing() {
    // Reading a pixel back waits until the driver has drawn everything asked of it.
    if (!g_plat.renderer) return;
    uint32_t pixel;
    const SDL_Rect one = {0, 0, 1, 1};
    SDL_RenderReadPixels(g_plat.renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
}

void PlatReplayLastFrame() {
    if (!g_plat.renderer) return;
    const SDL_Rect screen = {0, 0, g_plat.width, g_plat.height};
    Replay(screen);
    SDL_RenderPresent(g_plat.renderer);
}

void PlatSetRenderFrame(bool render) { g_plat.renderFrame = render; }

void PlatSetCaptureFrames(bool capture) { g_plat.capture = capture; }

bool PlatSaveScreenshot(const char* utf8Path) {
    if (!g_plat.lastPixels) return false;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(g_plat.lastPixels, g_plat.width, g_plat.height,
                                                        32, g_plat.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return false;
    bool ok = IMG_SavePNG(s, utf8Path) == 0;
    SDL_FreeSurface(s);
    return ok;
}

uint32_t PlatReadPixel(int x, int y) {
    if (!g_plat.lastPixels || x < 0 || y < 0 || x >= g_plat.width || y >= g_plat.height) return 0;
    return g_plat.lastPixels[y * g_plat.width + x];
}

void PlatTextureSize(const PlatTexture* texture, int* width, int* height) {
    *width = texture ? texture->width : 0;
    *height = texture ? texture->height : 0;
}
