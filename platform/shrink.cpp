// shrink.cpp -- pictures made small by averaging, for thumbnails drawn at a tenth of their size.
#include <cstdint>
#include <vector>

#include "platform/plat_local.h"

namespace {

// The span of the full picture that each cell of a shrunk row or column covers: cell i is
// [starts[i], ends[i]), at least one pixel wide even when the picture is enlarged.
struct Spans {
    std::vector<int> starts, ends;
};
Spans CellSpans(int full, int cells) {
    Spans s{std::vector<int>(size_t(cells)), std::vector<int>(size_t(cells))};
    for (int i = 0; i < cells; ++i) {
        int start = int(int64_t(i) * full / cells), end = int(int64_t(i + 1) * full / cells);
        if (start > full - 1) start = full - 1;
        if (end <= start) end = start + 1;
        s.starts[size_t(i)] = start;
        s.ends[size_t(i)] = end;
    }
    return s;
}

}  // namespace

PlatPicture* PlatShrinkPicture(PlatPicture* picture, int width, int height) {
    if (!picture) return nullptr;
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096 || picture->fullW <= 0 || picture->fullH <= 0) {
        PlatFreePicture(picture);
        return nullptr;
    }
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) {
        PlatFreePicture(picture);
        return nullptr;
    }
    const SDL_Surface* in = picture->argb;
    const Spans xs = CellSpans(picture->fullW, width), ys = CellSpans(picture->fullH, height);
    bool opaque = true;
    for (int dy = 0; dy < height; ++dy) {
        uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out->pixels) + size_t(dy) * size_t(out->pitch));
        for (int dx = 0; dx < width; ++dx) {
            // Premultiplied channels add up as they are; what lies outside the kept part of a
            // cropped picture is transparent and adds nothing but its area.
            uint64_t sum[4] = {0, 0, 0, 0};
            const int x0 = xs.starts[size_t(dx)], x1 = xs.ends[size_t(dx)];
            const int y0 = ys.starts[size_t(dy)], y1 = ys.ends[size_t(dy)];
            for (int y = y0; y < y1; ++y) {
                const int sy = y - picture->cropY;
                if (sy < 0 || sy >= in->h) continue;
                const uint32_t* src =
                    reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(in->pixels) + size_t(sy) * size_t(in->pitch));
                for (int x = x0; x < x1; ++x) {
                    const int sx = x - picture->cropX;
                    if (sx < 0 || sx >= in->w) continue;
                    const uint32_t p = src[sx];
                    for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xff;
                }
            }
            const uint64_t area = uint64_t(x1 - x0) * uint64_t(y1 - y0);
            uint32_t p = 0;
            for (int c = 0; c < 4; ++c) p |= uint32_t((sum[c] + area / 2) / area) << (8 * c);
            row[dx] = p;
            opaque = opaque && (p >> 24) == 255;
        }
    }
    PlatFreePicture(picture);
    return new PlatPicture{out, width, height, 0, 0, opaque};
}
