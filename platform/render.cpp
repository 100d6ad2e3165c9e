// render.cpp -- textures from pictures in memory, textured quads, frames and screenshots.
#include <SDL_image.h>

#include <cstdio>
#include <cstring>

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
bool PlausiblePicture(const uint8_t* data, size_t length) {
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
    return w > 0 && h > 0 && w <= kMaxPictureSide && h <= kMaxPictureSide;
}

SDL_Surface* DecodePicture(const uint8_t* data, size_t length) {
    if (!data || length == 0 || length > 0x7fffffff || !PlausiblePicture(data, length)) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(data, int(length));
    if (!rw) return nullptr;
    return IMG_Load_RW(rw, 1);
}

}  // namespace

bool PlatImageInfo(const uint8_t* data, size_t length, int* width, int* height) {
    SDL_Surface* s = DecodePicture(data, length);
    if (!s) return false;
    *width = s->w;
    *height = s->h;
    SDL_FreeSurface(s);
    return true;
}

PlatTexture* PlatCreateTexture(const uint8_t* data, size_t length) {
    SDL_Surface* decoded = DecodePicture(data, length);
    if (!decoded) return nullptr;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(decoded);
    if (!argb) return nullptr;
    PlatTexture* t = new PlatTexture();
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
    if (texture->texture) SDL_DestroyTexture(texture->texture);
    delete texture;
}

void PlatSetTextureName(PlatTexture* texture, const char* utf8Name) {
    if (texture) std::snprintf(texture->name, sizeof texture->name, "%s", utf8Name);
}

const char* PlatTextureName(const PlatTexture* texture) { return texture ? texture->name : ""; }

void PlatBeginFrame(uint32_t clearArgb) {
    g_platFrame.drawCount = 0;
    g_platFrame.textCount = 0;
    g_platFrame.messageBoxCount = 0;
    if (!Drawing()) return;
    SDL_SetRenderDrawColor(g_plat.renderer, (clearArgb >> 16) & 0xff, (clearArgb >> 8) & 0xff,
                           clearArgb & 0xff, (clearArgb >> 24) & 0xff);
    SDL_RenderClear(g_plat.renderer);
}

void PlatDrawQuad(PlatTexture* texture, const ScreenVertex vertices[4]) {
    if (g_platFrame.drawCount < kMaxRecordedDraws) {
        PlatDrawCall& call = g_platFrame.draws[g_platFrame.drawCount];
        call.texture = texture;
        std::memcpy(call.vertices, vertices, sizeof call.vertices);
    }
    ++g_platFrame.drawCount;
    // An empty slot draws nothing: the scene only shows pictures it has loaded.
    if (!texture || !texture->texture || !Drawing()) return;
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        // Our positions sit half a pixel up and left of the pixel corners SDL addresses.
        v[i].position.x = vertices[i].x + 0.5f;
        v[i].position.y = vertices[i].y + 0.5f;
        const uint32_t c = vertices[i].diffuse;
        v[i].color.a = Uint8(c >> 24);
        v[i].color.r = Uint8(c >> 16);
        v[i].color.g = Uint8(c >> 8);
        v[i].color.b = Uint8(c);
        v[i].tex_coord.x = vertices[i].u;
        v[i].tex_coord.y = vertices[i].v;
    }
    static const int kFan[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(g_plat.renderer, texture->texture, v, 4, kFan, 6);
}

void PlatEndFrame(bool present) {
    if (present && Drawing()) {
        if (g_plat.scripted && g_plat.lastPixels) {
            SDL_RenderReadPixels(g_plat.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, g_plat.lastPixels,
                                 g_plat.width * 4);
        }
        SDL_RenderPresent(g_plat.renderer);
    }
    if (!g_plat.scripted) PlatWaitForFrameDeadline();
}

void PlatSetRenderFrame(bool render) { g_plat.renderFrame = render; }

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
