// render.cpp -- pictures as pixman images, the frame record, and composing each frame on the
// CPU into the 800 x 600 canvas, only where it differs from the frame before.
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <thread>
#include <vector>

#include "platform/plat_local.h"

namespace {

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

SDL_Surface* DecodePicture(const uint8_t* data, size_t length) {
    uint32_t w, h;
    if (!data || length == 0 || length > 0x7fffffff || !PictureHeader(data, length, &w, &h)) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(data, int(length));
    if (!rw) return nullptr;
    return IMG_Load_RW(rw, 1);
}

// Pictures are kept premultiplied, as pixman composes them.
void Premultiply(SDL_Surface* s) {
    for (int y = 0; y < s->h; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch));
        for (int x = 0; x < s->w; ++x) {
            const uint32_t p = row[x], a = p >> 24;
            if (a == 255) continue;
            const uint32_t r = ((p >> 16) & 0xff) * a + 127, g = ((p >> 8) & 0xff) * a + 127, b = (p & 0xff) * a + 127;
            row[x] = a << 24 | ((r + (r >> 8)) >> 8) << 16 | ((g + (g >> 8)) >> 8) << 8 | ((b + (b >> 8)) >> 8);
        }
    }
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

void PlatFreePicture(PlatPicture* picture) {
    if (!picture) return;
    SDL_FreeSurface(picture->argb);
    delete picture;
}

PlatTexture* PlatCreateTexture(const uint8_t* data, size_t length) {
    return PlatTextureFromPicture(PlatDecodePicture(data, length));
}

namespace {

// The box of a picture's pixels that are not fully transparent (empty when none is).
PlatBox VisibleBox(const SDL_Surface* s) {
    PlatBox b = {s->w, s->h, 0, 0};
    for (int y = 0; y < s->h; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch));
        for (int x = 0; x < s->w; ++x) {
            if (!(row[x] >> 24)) continue;
            b.x0 = x < b.x0 ? x : b.x0;
            b.x1 = x + 1 > b.x1 ? x + 1 : b.x1;
            b.y0 = y < b.y0 ? y : b.y0;
            b.y1 = y + 1;
        }
    }
    return b;
}

bool OpaqueEverywhere(const SDL_Surface* s) {
    for (int y = 0; y < s->h; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch));
        for (int x = 0; x < s->w; ++x)
            if ((row[x] >> 24) != 255) return false;
    }
    return true;
}

// Many of the game's pictures are mostly transparent (overlays, the menu strip drawn over the
// whole screen): only the part that shows is kept, the rest reads as transparent.
SDL_Surface* KeepVisiblePart(SDL_Surface* argb, int* cropX, int* cropY) {
    *cropX = *cropY = 0;
    PlatBox b = VisibleBox(argb);
    if (b.x1 <= b.x0) b = {0, 0, 1, 1};
    const long kept = long(b.x1 - b.x0) * (b.y1 - b.y0), all = long(argb->w) * argb->h;
    if (kept * 4 > all * 3) return argb;
    SDL_Surface* part = SDL_CreateRGBSurfaceWithFormat(0, b.x1 - b.x0, b.y1 - b.y0, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!part) return argb;
    for (int y = b.y0; y < b.y1; ++y)
        std::memcpy(static_cast<uint8_t*>(part->pixels) + size_t(y - b.y0) * size_t(part->pitch),
                    static_cast<const uint8_t*>(argb->pixels) + size_t(y) * size_t(argb->pitch) + size_t(b.x0) * 4,
                    size_t(b.x1 - b.x0) * 4);
    *cropX = b.x0;
    *cropY = b.y0;
    SDL_FreeSurface(argb);
    return part;
}

}  // namespace

// Decoding, premultiplying and cropping all happen here, so the start-up's helper thread does
// them for the title's pictures while the window opens.
PlatPicture* PlatDecodePicture(const uint8_t* data, size_t length) {
    SDL_Surface* decoded = DecodePicture(data, length);
    if (!decoded) return nullptr;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(decoded);
    if (!argb) return nullptr;
    Premultiply(argb);
    PlatPicture* p = new PlatPicture{argb, argb->w, argb->h, 0, 0, false};
    p->argb = KeepVisiblePart(argb, &p->cropX, &p->cropY);
    p->opaque = p->argb->w == p->fullW && p->argb->h == p->fullH && OpaqueEverywhere(p->argb);
    return p;
}

PlatTexture* PlatTextureFromPicture(PlatPicture* picture) {
    if (!picture) return nullptr;
    SDL_Surface* argb = picture->argb;
    const int fullW = picture->fullW, fullH = picture->fullH, cropX = picture->cropX, cropY = picture->cropY;
    const bool opaque = picture->opaque;
    delete picture;
    // The image draws straight from the decoded pixels: one copy of each picture.
    pixman_image_t* image = pixman_image_create_bits(PIXMAN_a8r8g8b8, argb->w, argb->h,
                                                     static_cast<uint32_t*>(argb->pixels), argb->pitch);
    if (!image) {
        SDL_FreeSurface(argb);
        return nullptr;
    }
    PlatTexture* t = new PlatTexture();
    ++g_plat.textureEpoch;
    t->image = image;
    t->pixels = argb;
    t->width = fullW;
    t->height = fullH;
    t->cropX = cropX;
    t->cropY = cropY;
    // A picture with no see-through pixel is copied, not blended, where it is drawn whole.
    t->opaque = opaque;
    // Every draw sets its own transform; made once here so drawing never allocates.
    pixman_transform_t identity;
    pixman_transform_init_identity(&identity);
    pixman_image_set_transform(image, &identity);
    pixman_image_set_filter(image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    // Edges clamp; a kept part has nothing to clamp to: around it the picture is transparent.
    const bool whole = argb->w == fullW && argb->h == fullH;
    pixman_image_set_repeat(image, whole ? PIXMAN_REPEAT_PAD : PIXMAN_REPEAT_NONE);
    return t;
}

void PlatReleaseTexture(PlatTexture* texture) {
    if (!texture) return;
    PlatDropScaledCopy(texture);
    ++g_plat.textureEpoch;
    pixman_image_unref(texture->image);
    SDL_FreeSurface(texture->pixels);
    delete texture;
}

void PlatSetTextureName(PlatTexture* texture, const char* utf8Name) {
    if (texture) std::snprintf(texture->name, sizeof texture->name, "%s", utf8Name);
}

const char* PlatTextureName(const PlatTexture* texture) { return texture ? texture->name : ""; }

// ---- composing --------------------------------------------------------------------------------

bool PlatStartCanvas(int width, int height) {
    PlatStopCanvas();
    g_plat.width = width;
    g_plat.height = height;
    // One-pixel repeating images stand for a solid alpha and a solid text colour: changing
    // their pixel costs nothing, where a solid fill per draw would allocate.
    g_plat.alphaImage = pixman_image_create_bits(PIXMAN_a8, 1, 1, &g_plat.alphaBits, 4);
    g_plat.colourImage = pixman_image_create_bits(PIXMAN_a8r8g8b8, 1, 1, &g_plat.colourBits, 4);
    if (!g_plat.alphaImage || !g_plat.colourImage) return false;
    pixman_image_set_repeat(g_plat.alphaImage, PIXMAN_REPEAT_NORMAL);
    pixman_image_set_repeat(g_plat.colourImage, PIXMAN_REPEAT_NORMAL);
    g_plat.redrawAll = true;
    return true;
}

void PlatStopCanvas() {
    for (pixman_image_t** image : {&g_plat.alphaImage, &g_plat.colourImage}) {
        if (*image) pixman_image_unref(*image);
        *image = nullptr;
    }
    PlatDropTarget(&g_plat.screen, false);
    PlatDropTarget(&g_plat.low, true);
}

bool PlatSetTarget(PlatTarget* t, uint32_t* pixels, int stride, int w, int h, pixman_format_code_t format, double sx,
                   double sy) {
    if (t->image) pixman_image_unref(t->image);
    t->image = nullptr;
    const size_t need = size_t(w) * size_t(h);
    if (need > t->coverageSize) {
        if (t->coverageImage) pixman_image_unref(t->coverageImage);
        t->coverageImage = nullptr;
        std::free(t->coverage);
        t->coverage = static_cast<uint8_t*>(std::calloc(need, 1));
        t->coverageSize = t->coverage ? need : 0;
        if (!t->coverage) return false;
    }
    // The mask's rows are the target's width: remade whenever the size changes.
    if (t->coverageImage) pixman_image_unref(t->coverageImage);
    t->coverageImage = pixman_image_create_bits(PIXMAN_a8, w, h, reinterpret_cast<uint32_t*>(t->coverage), w);
    t->image = pixman_image_create_bits(format, w, h, pixels, stride * 4);
    t->pixels = pixels;
    t->stride = stride;
    t->w = w;
    t->h = h;
    t->sx = sx;
    t->sy = sy;
    return t->image && t->coverageImage;
}

void PlatDropTarget(PlatTarget* t, bool freePixels) {
    if (t->image) pixman_image_unref(t->image);
    if (t->coverageImage) pixman_image_unref(t->coverageImage);
    if (freePixels) std::free(t->pixels);
    std::free(t->coverage);
    *t = PlatTarget{};
}

bool PlatEnsureLowTarget() {
    if (g_plat.low.image) return true;
    uint32_t* pixels = static_cast<uint32_t*>(std::calloc(size_t(g_plat.width) * size_t(g_plat.height), 4));
    if (!pixels) return false;
    if (!PlatSetTarget(&g_plat.low, pixels, g_plat.width, g_plat.width, g_plat.height, PIXMAN_a8r8g8b8, 1.0, 1.0)) {
        PlatDropTarget(&g_plat.low, true);
        std::free(pixels);
        return false;
    }
    return true;
}

namespace {

// The frame last composed, to find what changed; its texture epoch tells whether a pointer in
// it could now name another picture.
PlatFrameRecord s_shown;
uint32_t s_shownEpoch;
bool s_shownValid;
PlatRenderCounts s_counts;

bool Drawing() { return g_plat.window && g_plat.alphaImage && (!g_plat.scripted || g_plat.renderFrame); }

PlatBox Intersect(const PlatBox& a, const PlatBox& b) { return PlatIntersect(a, b); }
bool Empty(const PlatBox& b) { return PlatBoxEmpty(b); }
void Unite(PlatBox* r, bool* any, const PlatBox& b) { PlatUniteBox(r, any, b); }

int Clamp(double v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : int(v); }

bool Unscaled(const PlatTarget& t) { return t.sx == 1.0 && t.sy == 1.0; }

// A box of game pixels as target pixels: all that a quad or text inside it can touch there.
PlatBox ToTarget(const PlatBox& g, const PlatTarget& t) {
    if (Unscaled(t)) return Intersect(g, {0, 0, t.w, t.h});
    const PlatBox b = {int(std::floor(g.x0 * t.sx)) - 1, int(std::floor(g.y0 * t.sy)) - 1,
                       int(std::ceil(g.x1 * t.sx)) + 1, int(std::ceil(g.y1 * t.sy)) + 1};
    return Intersect(b, {0, 0, t.w, t.h});
}

// A quad in pixel-edge coordinates of a target: the game keeps its vertices half a pixel up
// and left, in its own 800 x 600 pixels.
struct Corners {
    double x[4], y[4];
};

Corners CornersOf(const PlatDrawCall& c, double sx, double sy) {
    Corners k;
    for (int i = 0; i < 4; ++i) {
        k.x[i] = (double(c.vertices[i].x) + 0.5) * sx;
        k.y[i] = (double(c.vertices[i].y) + 0.5) * sy;
    }
    return k;
}

// The pixels a quad covers: those whose centre lies inside it.
PlatBox Bounds(const Corners& k) {
    double x0 = k.x[0], x1 = x0, y0 = k.y[0], y1 = y0;
    for (int i = 1; i < 4; ++i) {
        x0 = k.x[i] < x0 ? k.x[i] : x0;
        x1 = k.x[i] > x1 ? k.x[i] : x1;
        y0 = k.y[i] < y0 ? k.y[i] : y0;
        y1 = k.y[i] > y1 ? k.y[i] : y1;
    }
    const int big = 1 << 20;
    return {Clamp(std::ceil(x0 - 0.5), -big, big), Clamp(std::ceil(y0 - 0.5), -big, big),
            Clamp(std::ceil(x1 - 0.5), -big, big), Clamp(std::ceil(y1 - 0.5), -big, big)};
}

bool AxisAligned(const Corners& k) {
    return (k.y[0] == k.y[1] && k.y[2] == k.y[3] && k.x[0] == k.x[3] && k.x[1] == k.x[2]) ||
           (k.x[0] == k.x[1] && k.x[2] == k.x[3] && k.y[0] == k.y[3] && k.y[1] == k.y[2]);
}

// Marks the pixels whose centre lies inside the convex quad with the draw's alpha, row by row,
// inside the box: hard edges, as triangles are rasterised.
void MarkCoverage(const Corners& k, const PlatBox& box, uint8_t alpha, const PlatTarget& target) {
    const int stride = target.w;
    for (int y = box.y0; y < box.y1; ++y) {
        uint8_t* row = target.coverage + size_t(y) * size_t(stride);
        std::memset(row + box.x0, 0, size_t(box.x1 - box.x0));
        const double cy = y + 0.5;
        // The centre line crosses two edges of a convex quad; the inside lies between.
        double xs[4];
        int n = 0;
        for (int e = 0; e < 4; ++e) {
            const double ax = k.x[e], ay = k.y[e], bx = k.x[(e + 1) % 4], by = k.y[(e + 1) % 4];
            if ((ay <= cy && by > cy) || (by <= cy && ay > cy)) xs[n++] = ax + (cy - ay) * (bx - ax) / (by - ay);
        }
        if (n < 2) continue;
        const double left = xs[0] < xs[1] ? xs[0] : xs[1];
        const double right = xs[0] < xs[1] ? xs[1] : xs[0];
        const int i0 = Clamp(std::ceil(left - 0.5), box.x0, box.x1);
        const int i1 = Clamp(std::ceil(right - 0.5), box.x0, box.x1);
        if (i1 > i0) std::memset(row + i0, alpha, size_t(i1 - i0));
    }
}

// ---- scaled copies: the large pictures of a scaled window, scaled once ----------------------

constexpr size_t kScaledBudget = 16u << 20;  // bytes of scaled copies kept at most
constexpr int kScaledCopiesMax = 32;
PlatTexture* s_scaledCopies[kScaledCopiesMax];
size_t s_scaledBytes;
uint32_t s_frameCount;
bool s_scaledCopiesOff;

size_t ScaledBytes(const PlatTexture* t) {
    return t->scaled ? size_t(pixman_image_get_width(t->scaled)) * size_t(pixman_image_get_height(t->scaled)) * 4 : 0;
}

}  // namespace

void PlatDropScaledCopy(PlatTexture* t) {
    if (!t || !t->scaled) return;
    s_scaledBytes -= ScaledBytes(t);
    pixman_image_unref(t->scaled);
    std::free(t->scaledPixels);
    t->scaled = nullptr;
    t->scaledPixels = nullptr;
    for (PlatTexture*& slot : s_scaledCopies)
        if (slot == t) slot = nullptr;
}

namespace {

// The picture scaled to w x h (the whole picture's size; only its kept part is made), made
// bilinearly from its own pixels, or null when it would not fit the budget.
pixman_image_t* ScaledCopy(PlatTexture* t, int w, int h) {
    if (t->scaled && t->scaledW == w && t->scaledH == h) {
        t->scaledUsed = s_frameCount;
        return t->scaled;
    }
    PlatDropScaledCopy(t);
    const int kw = pixman_image_get_width(t->image), kh = pixman_image_get_height(t->image);
    const double fx = double(w) / t->width, fy = double(h) / t->height;
    const int cw = int(std::ceil(kw * fx)), ch = int(std::ceil(kh * fy));
    const size_t bytes = size_t(cw) * size_t(ch) * 4;
    if (cw <= 0 || ch <= 0 || bytes > kScaledBudget) return nullptr;
    // Room: the copies drawn longest ago go first, never one drawn this frame; when even that
    // would not make room, none goes (the picture is filtered as it is drawn instead).
    size_t movable = 0;
    for (const PlatTexture* c : s_scaledCopies)
        if (c && c->scaledUsed != s_frameCount) movable += ScaledBytes(c);
    if (s_scaledBytes - movable + bytes > kScaledBudget) return nullptr;
    while (s_scaledBytes + bytes > kScaledBudget) {
        PlatTexture* oldest = nullptr;
        for (PlatTexture* c : s_scaledCopies)
            if (c && c->scaledUsed != s_frameCount && (!oldest || c->scaledUsed < oldest->scaledUsed)) oldest = c;
        if (!oldest) return nullptr;
        PlatDropScaledCopy(oldest);
    }
    int slot = 0;
    while (slot < kScaledCopiesMax && s_scaledCopies[slot]) ++slot;
    if (slot == kScaledCopiesMax) return nullptr;
    uint32_t* pixels = static_cast<uint32_t*>(std::malloc(bytes));
    if (!pixels) return nullptr;
    pixman_image_t* image = pixman_image_create_bits(PIXMAN_a8r8g8b8, cw, ch, pixels, cw * 4);
    if (!image) {
        std::free(pixels);
        return nullptr;
    }
    // Copy pixel (x, y) samples the kept part at ((x + 0.5) / fx - 0.5, ...), as drawing it scaled would.
    pixman_f_transform f;
    pixman_f_transform_init_identity(&f);
    f.m[0][0] = 1.0 / fx;
    f.m[1][1] = 1.0 / fy;
    pixman_transform_t fixed;
    pixman_transform_from_pixman_f_transform(&fixed, &f);
    pixman_image_set_transform(t->image, &fixed);
    pixman_image_composite32(PIXMAN_OP_SRC, t->image, nullptr, image, 0, 0, 0, 0, 0, 0, cw, ch);
    t->scaled = image;
    t->scaledPixels = pixels;
    t->scaledW = w;
    t->scaledH = h;
    t->scaledUsed = s_frameCount;
    s_scaledCopies[slot] = t;
    s_scaledBytes += bytes;
    return image;
}

// Draws a large upright picture shown whole in a scaled target from its scaled copy: a copy or
// a plain blend instead of filtering every pixel again. False when it cannot (then drawn as any
// quad); the copy is placed on the nearest target pixel.
bool CompositeScaledCopy(const PlatDrawCall& call, const Corners& k, const PlatBox& within, const PlatTarget& target,
                         pixman_image_t* mask) {
    PlatTexture* t = call.texture;
    const ScreenVertex* v = call.vertices;
    if (s_scaledCopiesOff || Unscaled(target) || !(k.y[0] == k.y[1] && k.x[0] == k.x[3] && k.x[1] > k.x[0] && k.y[3] > k.y[0])) return false;
    if (v[0].u != 0.0f || v[0].v != 0.0f || v[1].u != 1.0f || v[3].v != 1.0f || v[1].v != 0.0f || v[3].u != 0.0f)
        return false;
    const int w = int(std::lround(k.x[1] - k.x[0])), h = int(std::lround(k.y[3] - k.y[0]));
    // Small pictures cost little to filter, and a copy per size would churn.
    if (long(w) * h < 256L * 256L) return false;
    pixman_image_t* copy = ScaledCopy(t, w, h);
    if (!copy) return false;
    const int x0 = int(std::lround(k.x[0])) + int(std::lround(t->cropX * double(w) / t->width));
    const int y0 = int(std::lround(k.y[0])) + int(std::lround(t->cropY * double(h) / t->height));
    const PlatBox box =
        Intersect(within, {x0, y0, x0 + pixman_image_get_width(copy), y0 + pixman_image_get_height(copy)});
    if (Empty(box)) return true;
    const pixman_op_t op = (!mask && t->opaque) ? PIXMAN_OP_SRC : PIXMAN_OP_OVER;
    pixman_image_composite32(op, copy, mask, target.image, box.x0 - x0, box.y0 - y0, 0, 0, box.x0, box.y0,
                             box.x1 - box.x0, box.y1 - box.y0);
    return true;
}

// Draws one quad inside the box of target pixels: the picture's own pixels mapped onto the
// quad's corners by the affine map their texture coordinates give, filtered bilinearly (exact
// at whole pixels of an unscaled target), its edges clamped, the vertex alpha as a solid mask.
void CompositeQuad(const PlatDrawCall& call, const PlatBox& within, const PlatTarget& target) {
    const PlatTexture* t = call.texture;
    // An empty slot draws nothing: the scene only shows pictures it has loaded.
    if (!t || !t->image) return;
    const uint8_t alpha = uint8_t(call.vertices[0].diffuse >> 24);
    if (alpha == 0) return;
    const Corners k = CornersOf(call, target.sx, target.sy);
    PlatBox box = Intersect(Bounds(k), within);
    if (Empty(box)) return;
    if (alpha != 255) g_plat.alphaBits = alpha;  // a8 in the first byte of a little-endian word
    if (CompositeScaledCopy(call, k, box, target, alpha != 255 ? g_plat.alphaImage : nullptr)) return;
    // Destination -> picture pixels, from corners 0, 1 and 3 (the quad is a parallelogram).
    const double ax = k.x[1] - k.x[0], ay = k.y[1] - k.y[0], bx = k.x[3] - k.x[0], by = k.y[3] - k.y[0];
    const double det = ax * by - ay * bx;
    if (std::fabs(det) < 1e-9) return;
    const ScreenVertex* v = call.vertices;
    const double w = t->width, h = t->height;
    const double du1 = (double(v[1].u) - v[0].u) * w, du3 = (double(v[3].u) - v[0].u) * w;
    const double dv1 = (double(v[1].v) - v[0].v) * h, dv3 = (double(v[3].v) - v[0].v) * h;
    // a = (by*dx - bx*dy) / det, b = (ax*dy - ay*dx) / det with dx = x - x0, dy = y - y0.
    const double ax_ = by / det, ay_ = -bx / det, bx_ = -ay / det, by_ = ax / det;
    pixman_f_transform f;
    f.m[0][0] = du1 * ax_ + du3 * bx_;
    f.m[0][1] = du1 * ay_ + du3 * by_;
    f.m[0][2] = double(v[0].u) * w - f.m[0][0] * k.x[0] - f.m[0][1] * k.y[0] - t->cropX;
    f.m[1][0] = dv1 * ax_ + dv3 * bx_;
    f.m[1][1] = dv1 * ay_ + dv3 * by_;
    f.m[1][2] = double(v[0].v) * h - f.m[1][0] * k.x[0] - f.m[1][1] * k.y[0] - t->cropY;
    f.m[2][0] = f.m[2][1] = 0.0;
    f.m[2][2] = 1.0;
    pixman_transform_t fixed;
    if (!pixman_transform_from_pixman_f_transform(&fixed, &f)) return;
    pixman_image_set_transform(t->image, &fixed);
    pixman_image_t* mask = nullptr;
    bool covered = AxisAligned(k);
    // A mostly transparent picture keeps only its visible part: where the quad shows nothing
    // else, nothing is composed (the characters' empty sides, the overlays).
    const int kw = pixman_image_get_width(t->image), kh = pixman_image_get_height(t->image);
    const bool cropped = kw != t->width || kh != t->height;
    if (covered && cropped && f.m[0][1] == 0.0 && f.m[1][0] == 0.0 && f.m[0][0] != 0.0 && f.m[1][1] != 0.0) {
        // Target pixels whose centre samples within one texel of the kept part.
        const double xa = (-1.0 - f.m[0][2]) / f.m[0][0] - 0.5, xb = (kw + 1.0 - f.m[0][2]) / f.m[0][0] - 0.5;
        const double ya = (-1.0 - f.m[1][2]) / f.m[1][1] - 0.5, yb = (kh + 1.0 - f.m[1][2]) / f.m[1][1] - 0.5;
        const PlatBox kept = {Clamp(std::floor(std::min(xa, xb)), -(1 << 20), 1 << 20),
                              Clamp(std::floor(std::min(ya, yb)), -(1 << 20), 1 << 20),
                              Clamp(std::ceil(std::max(xa, xb)) + 1, -(1 << 20), 1 << 20),
                              Clamp(std::ceil(std::max(ya, yb)) + 1, -(1 << 20), 1 << 20)};
        box = Intersect(box, kept);
        if (Empty(box)) return;
    }
    if (!covered) {
        // A turned quad that covers the whole box needs no edges (the swaying corridor).
        const double cx[4] = {box.x0 + 0.5, box.x1 - 0.5, box.x1 - 0.5, box.x0 + 0.5};
        const double cy[4] = {box.y0 + 0.5, box.y0 + 0.5, box.y1 - 0.5, box.y1 - 0.5};
        covered = true;
        for (int c = 0; c < 4 && covered; ++c) {
            for (int e = 0; e < 4 && covered; ++e) {
                const double ex = k.x[(e + 1) % 4] - k.x[e], ey = k.y[(e + 1) % 4] - k.y[e];
                const double side = ex * (cy[c] - k.y[e]) - ey * (cx[c] - k.x[e]);
                covered = det > 0 ? side >= 0 : side <= 0;
            }
        }
    }
    if (!covered) {
        MarkCoverage(k, box, alpha, target);
        mask = target.coverageImage;
    } else if (alpha != 255) {
        mask = g_plat.alphaImage;
    }
    const pixman_op_t op = (!mask && t->opaque) ? PIXMAN_OP_SRC : PIXMAN_OP_OVER;
    pixman_image_composite32(op, t->image, mask, target.image, box.x0, box.y0, box.x0, box.y0, box.x0, box.y0,
                             box.x1 - box.x0, box.y1 - box.y0);
}

// Whether a draw covers the whole box with opaque pixels, so nothing under it shows.
bool CoversOpaque(const PlatDrawCall& call, const PlatBox& box, const PlatTarget& target) {
    const PlatTexture* t = call.texture;
    if (!t || !t->image || !t->opaque || (call.vertices[0].diffuse >> 24) != 255) return false;
    const Corners k = CornersOf(call, target.sx, target.sy);
    if (!AxisAligned(k)) return false;
    const PlatBox b = Bounds(k);
    return b.x0 <= box.x0 && b.y0 <= box.y0 && b.x1 >= box.x1 && b.y1 >= box.y1;
}

void FillBox(const PlatBox& b, uint32_t argb, const PlatTarget& target) {
    for (int y = b.y0; y < b.y1; ++y) {
        uint32_t* row = target.pixels + size_t(y) * size_t(target.stride);
        for (int x = b.x0; x < b.x1; ++x) row[x] = argb;
    }
}

PlatBox QuadBox(const PlatDrawCall& c) { return Bounds(CornersOf(c, 1.0, 1.0)); }

PlatBox TextBox(const PlatTextCall& t) { return {t.rect.left, t.rect.top, t.rect.right, t.rect.bottom}; }

// A changed text damages the cells of the glyphs it gained when it only grew, else both places.
void UniteText(const PlatTextCall& was, const PlatTextCall& now, PlatBox* damage, bool* any) {
    PlatBox cells;
    if (PlatTextChange(was, now, &cells)) {
        Unite(damage, any, cells);
        return;
    }
    Unite(damage, any, TextBox(now));
    Unite(damage, any, TextBox(was));
}

// The area to compose, in game pixels: the whole screen when the frames cannot be compared call
// by call, nothing when they are equal, else the union of what the changed calls cover, before
// and now.
bool FindDamage(PlatBox* damage, bool* compared) {
    const PlatFrameRecord& now = g_platFrame;
    const PlatBox screen = {0, 0, g_plat.width, g_plat.height};
    *damage = screen;
    *compared = false;
    // Scripted runs compose only some frames; they are compared with the last one composed.
    if (!s_shownValid || g_plat.redrawAll || s_shownEpoch != g_plat.textureEpoch || g_plat.fullRedraw) return true;
    bool any = false;
    if (!PlatUniteChanges(now, s_shown, QuadBox, UniteText, damage, &any)) return true;
    *compared = true;
    if (!any) return false;
    *damage = Intersect(*damage, screen);
    return !Empty(*damage);
}

// Composes the recorded frame inside the box of target pixels, texts at their place among the
// quads. A frame with more calls than the record keeps draws the kept ones and never reads
// past them.
void Compose(const PlatBox& box, const PlatTarget& target) {
    const PlatFrameRecord& f = g_platFrame;
    const int draws = f.drawCount < kMaxRecordedDraws ? f.drawCount : kMaxRecordedDraws;
    const int texts = f.textCount < kMaxRecordedTexts ? f.textCount : kMaxRecordedTexts;
    // The clear colour shows only where no opaque picture covers it first.
    const bool textFirst = texts > 0 && f.texts[0].drawIndex == 0;
    if (draws == 0 || textFirst || !CoversOpaque(f.draws[0], box, target)) FillBox(box, f.clearArgb, target);
    int text = 0;
    for (int i = 0; i <= draws; ++i) {
        while (text < texts && f.texts[text].drawIndex <= i) ComposeText(f.texts[text++], box, target);
        if (i == draws) break;
        CompositeQuad(f.draws[i], box, target);
    }
    while (text < texts) ComposeText(f.texts[text++], box, target);
}

void RememberShown() {
    PlatKeepFrame(&s_shown, g_platFrame);
    s_shownEpoch = g_plat.textureEpoch;
    s_shownValid = true;
    g_plat.redrawAll = false;
}

}  // namespace

// The first presented frame, timed from the moment a benchmark started the process (it
// said when, in the environment PlatInit read).
void ReportFirstFrame() {
    if (g_plat.firstFrameShown) return;
    g_plat.firstFrameShown = true;
    if (g_plat.benchStartNs <= 0) return;
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const double ms = (double(now.tv_sec) * 1e9 + double(now.tv_nsec) - g_plat.benchStartNs) / 1e6;
    std::fprintf(stderr, "first-frame-ms %.1f\n", ms);
    if (g_plat.benchExitAfterFirstFrame) g_plat.quit = true;
}

void PlatEndFrame(bool present) {
    if (!present || !Drawing() || !PlatPrepareScreen()) return;
    ++s_frameCount;
    PlatBox damage;
    bool compared = false;
    if (!FindDamage(&damage, &compared)) {
        // The same picture as the last frame: the window already shows it.
        ++s_counts.skipped;
        return;
    }
    const PlatBox all = {0, 0, g_plat.width, g_plat.height};
    // A frame whose picture moves as a whole, one after another (the swaying corridor, a
    // cross-fade), is composed at 1x and scaled: at the window's resolution it would cost
    // several times as much and miss its frame. Still frames are composed sharp, and so is a
    // frame drawn whole for want of a comparison (new window pixels, the first frame).
    const bool large = compared && long(damage.x1 - damage.x0) * (damage.y1 - damage.y0) * 2 >= long(g_plat.width) * g_plat.height;
    const bool moving = large && g_plat.lastLarge;
    g_plat.lastLarge = large;
    const PlatTarget& screen = g_plat.screen;
    const bool viaLow = !screen.image || (moving && !Unscaled(screen));
    if (viaLow) {
        if (!PlatEnsureLowTarget()) return;
        ++s_counts.full;
        ++s_counts.viaLow;
        Compose(all, g_plat.low);
        RememberShown();
        PlatShowLow();
        g_plat.screenFromLow = screen.image != nullptr;
    } else {
        if (g_plat.screenFromLow) damage = all;
        g_plat.screenFromLow = false;
        const bool whole = damage.x0 == 0 && damage.y0 == 0 && damage.x1 == g_plat.width && damage.y1 == g_plat.height;
        ++(whole ? s_counts.full : s_counts.partial);
        const PlatBox box = ToTarget(damage, screen);
        if (!whole) s_counts.dirtyPixels += long(box.x1 - box.x0) * (box.y1 - box.y0);
        Compose(box, screen);
        RememberShown();
        PlatShowScreen(box);
    }
    ReportFirstFrame();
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
void PlatSetScaledCopies(bool enabled) { s_scaledCopiesOff = !enabled; }
size_t PlatScaledCopyBytes() { return s_scaledBytes; }
void PlatSetUnpaced(bool unpaced) { g_plat.unpaced = unpaced; }

void PlatReplayLastFrame() {
    const PlatTarget& t = g_plat.screen.image ? g_plat.screen : g_plat.low;
    if (!t.image) return;
    Compose({0, 0, t.w, t.h}, t);
}

void PlatSetRenderFrame(bool render) { g_plat.renderFrame = render; }

const uint32_t* PlatComposeLastFrameAt1x() {
    if (!PlatEnsureLowTarget()) return nullptr;
    Compose({0, 0, g_plat.width, g_plat.height}, g_plat.low);
    for (int i = 0; i < g_plat.width * g_plat.height; ++i) g_plat.low.pixels[i] |= 0xFF000000u;
    return g_plat.low.pixels;
}

namespace {

// The target that holds what the window shows.
const PlatTarget* Shown() {
    if (g_plat.screen.image) return &g_plat.screen;
    return g_plat.low.image ? &g_plat.low : nullptr;
}

}  // namespace

bool PlatSaveScreenshot(const char* utf8Path) {
    const PlatTarget* t = Shown();
    if (!t) return false;
    // Opaque ARGB whatever the window's pixels hold in their unused byte.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, t->w, t->h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return false;
    for (int y = 0; y < t->h; ++y) {
        const uint32_t* from = t->pixels + size_t(y) * size_t(t->stride);
        uint32_t* to = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch));
        for (int x = 0; x < t->w; ++x) to[x] = from[x] | 0xFF000000u;
    }
    bool ok = IMG_SavePNG(s, utf8Path) == 0;
    SDL_FreeSurface(s);
    return ok;
}

uint32_t PlatReadPixel(int x, int y) {
    const PlatTarget* t = Shown();
    if (!t || x < 0 || y < 0 || x >= g_plat.width || y >= g_plat.height) return 0;
    // The target pixel at the game pixel's centre.
    const int tx = Clamp((x + 0.5) * t->sx, 0, t->w - 1), ty = Clamp((y + 0.5) * t->sy, 0, t->h - 1);
    return t->pixels[size_t(ty) * size_t(t->stride) + size_t(tx)] | 0xFF000000u;
}

const uint32_t* PlatCanvasPixels() {
    static std::vector<uint32_t> copy;
    const PlatTarget* t = Shown();
    if (!t) return nullptr;
    copy.resize(size_t(t->w) * size_t(t->h));
    for (int y = 0; y < t->h; ++y) {
        const uint32_t* from = t->pixels + size_t(y) * size_t(t->stride);
        for (int x = 0; x < t->w; ++x) copy[size_t(y) * size_t(t->w) + size_t(x)] = from[x] | 0xFF000000u;
    }
    return copy.data();
}

void PlatTextureSize(const PlatTexture* texture, int* width, int* height) {
    *width = texture ? texture->width : 0;
    *height = texture ? texture->height : 0;
}
