// font.cpp -- Japanese fonts found through fontconfig, glyphs rasterised once into an atlas,
// and text laid out in the fixed cells the game counts with.
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/plat_local.h"

namespace {

constexpr int kAtlasWidth = 1024;
constexpr int kAtlasGlyphs = 1200;  // distinct two-byte characters a font keeps; a story uses fewer
constexpr int kGlyphSlots = 4096;   // open-addressed table of glyphs per font, by Shift-JIS code

struct GlyphSlot {
    uint16_t code;  // Shift-JIS code (one or two bytes); 0 = empty slot
    bool ready;     // rasterised into the atlas
    bool blank;     // nothing to draw (space, unknown character)
    PlatBox atlas;  // the glyph's whole cell in the atlas
};

int s_glyphsRasterised;
bool s_ttfStarted;

}  // namespace

// One face at one scale: the TrueType font at the size the cells ask for there, and the
// coverage of each glyph rasterised so far (8 bits a pixel), kept in an atlas of cells.
struct FontFace {
    TTF_Font* ttf;
    double scale;        // target pixels a game pixel
    int cellW;           // a single-byte cell's width there; a two-byte character takes two
    int cellH;
    uint8_t* atlasBits;  // made on the first draw: faces never drawn cost no memory
    int atlasHeight;     // rows allocated
    int atlasMaxHeight;  // rows it may grow to
    int atlasX, atlasY, atlasRowHeight;
    GlyphSlot glyphs[kGlyphSlots];
};

struct PlatFont {
    int cellHeight;  // line advance, in game pixels
    int cellWidth;   // single-byte advance; a two-byte character takes two
    int drawSize;    // pixel size the glyphs are rasterised at, at scale 1
    bool italic;
    char path[1024];
    FontFace base;     // at the game's own 800 x 600
    FontFace* scaled;  // at the window's scale, made when first drawn there
};

namespace {

// The face the game names, as a family on this system (Debian's IPA fonts).
const char* FamilyFor(const char* faceUtf8) {
    if (std::strstr(faceUtf8, u8"明朝")) return "IPAMincho";
    return "IPAGothic";
}

// Finds a font file that holds Japanese: the named family first, else any Japanese face.
bool FindJapaneseFont(const char* family, char* path, size_t pathSize) {
    if (!FcInit()) return false;
    const char* tries[2] = {family, nullptr};
    for (const char* fam : tries) {
        FcPattern* pat = FcPatternCreate();
        if (fam) FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(fam));
        FcLangSet* ls = FcLangSetCreate();
        FcLangSetAdd(ls, reinterpret_cast<const FcChar8*>("ja"));
        FcPatternAddLangSet(pat, FC_LANG, ls);
        FcLangSetDestroy(ls);
        FcConfigSubstitute(nullptr, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult result;
        FcPattern* match = FcFontMatch(nullptr, pat, &result);
        FcPatternDestroy(pat);
        if (!match) continue;
        FcChar8* file = nullptr;
        FcCharSet* cs = nullptr;
        bool ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
                  FcPatternGetCharSet(match, FC_CHARSET, 0, &cs) == FcResultMatch &&
                  FcCharSetHasChar(cs, 0x3042) && FcCharSetHasChar(cs, 0x6F22);  // あ 漢
        if (ok) std::snprintf(path, pathSize, "%s", reinterpret_cast<const char*>(file));
        FcPatternDestroy(match);
        if (ok) return true;
    }
    return false;
}

GlyphSlot* FindGlyph(FontFace* face, uint16_t code) {
    uint32_t h = (code * 2654435761u) >> 20;
    for (int i = 0; i < kGlyphSlots; ++i) {
        GlyphSlot* slot = &face->glyphs[(h + uint32_t(i)) % kGlyphSlots];
        if (slot->code == code || slot->code == 0) {
            slot->code = code;
            return slot;
        }
    }
    return nullptr;  // table full: the character is not drawn
}

// The largest size whose line fits the cell height and whose full-width glyph fits two
// cells: the glyphs keep their shape instead of being squeezed.
TTF_Font* OpenSized(const char* path, int height, int width, bool italic, int* size) {
    int n = height;
    if (n > 2 * width) n = 2 * width;
    TTF_Font* ttf = TTF_OpenFont(path, n);
    while (ttf && n > 4 && TTF_FontHeight(ttf) > height) {
        TTF_CloseFont(ttf);
        ttf = TTF_OpenFont(path, --n);
    }
    if (!ttf) return nullptr;
    TTF_SetFontHinting(ttf, TTF_HINTING_LIGHT);
    if (italic) TTF_SetFontStyle(ttf, TTF_STYLE_ITALIC);
    *size = n;
    return ttf;
}

void CloseFace(FontFace* face) {
    if (!face) return;
    std::free(face->atlasBits);
    if (face->ttf) TTF_CloseFont(face->ttf);
    face->atlasBits = nullptr;
    face->ttf = nullptr;
}

// Rows for the glyphs still to come: the atlas grows by doubling, up to its most.
bool GrowAtlas(FontFace* face, int rowsNeeded) {
    if (face->atlasBits && rowsNeeded <= face->atlasHeight) return true;
    int rows = face->atlasHeight > 0 ? face->atlasHeight : 64;
    while (rows < rowsNeeded) rows *= 2;
    if (rows > face->atlasMaxHeight) rows = face->atlasMaxHeight;
    if (rows < rowsNeeded) return false;
    uint8_t* bits = static_cast<uint8_t*>(std::realloc(face->atlasBits, size_t(kAtlasWidth) * size_t(rows)));
    if (!bits) return false;
    const int old = face->atlasBits ? face->atlasHeight : 0;
    std::memset(bits + size_t(kAtlasWidth) * size_t(old), 0, size_t(kAtlasWidth) * size_t(rows - old));
    face->atlasBits = bits;
    face->atlasHeight = rows;
    return true;
}

// Rasterises one character into the face's atlas, once.
void Rasterise(FontFace* face, GlyphSlot* slot, bool wide) {
    slot->ready = true;
    slot->blank = true;
    char sjis[3] = {0, 0, 0};
    if (wide) {
        sjis[0] = char(slot->code >> 8);
        sjis[1] = char(slot->code & 0xff);
    } else {
        sjis[0] = char(slot->code);
    }
    char utf8[8];
    if (PlatSjisToUtf8(sjis, wide ? 2 : 1, utf8, sizeof utf8) <= 0) return;
    uint32_t cp = 0;
    const uint8_t* u = reinterpret_cast<const uint8_t*>(utf8);
    if (u[0] < 0x80) cp = u[0];
    else if (u[0] < 0xE0) cp = (u[0] & 0x1Fu) << 6 | (u[1] & 0x3Fu);
    else if (u[0] < 0xF0) cp = (u[0] & 0x0Fu) << 12 | (u[1] & 0x3Fu) << 6 | (u[2] & 0x3Fu);
    else cp = (u[0] & 0x07u) << 18 | (u[1] & 0x3Fu) << 12 | (u[2] & 0x3Fu) << 6 | (u[3] & 0x3Fu);
    if (cp == ' ' || cp == 0x3000 || !TTF_GlyphIsProvided32(face->ttf, cp)) return;
    SDL_Color white = {255, 255, 255, 255};
    SDL_Surface* glyph = TTF_RenderGlyph32_Blended(face->ttf, cp, white);
    if (!glyph) return;
    ++s_glyphsRasterised;
    const int cellW = face->cellW * (wide ? 2 : 1);
    const int w = glyph->w < cellW ? glyph->w : cellW;
    const int h = glyph->h < face->cellH ? glyph->h : face->cellH;
    if (face->atlasX + cellW > kAtlasWidth) {
        face->atlasX = 0;
        face->atlasY += face->atlasRowHeight;
    }
    if (!GrowAtlas(face, face->atlasY + face->cellH)) {
        SDL_FreeSurface(glyph);
        return;  // atlas full: drawn as a space
    }
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(glyph, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(glyph);
    if (!argb) return;
    // Centre the glyph's advance in its cell, vertically centre the line box; keep its coverage.
    const int offX = (cellW - w) / 2;
    const int offY = (face->cellH - h) / 2;
    SDL_LockSurface(argb);
    for (int y = 0; y < h; ++y) {
        const uint32_t* from = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(argb->pixels) + size_t(y) * size_t(argb->pitch));
        uint8_t* to = face->atlasBits + size_t(face->atlasY + offY + y) * kAtlasWidth + size_t(face->atlasX + offX);
        for (int x = 0; x < w; ++x) to[x] = uint8_t(from[x] >> 24);
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    slot->atlas = {face->atlasX, face->atlasY, face->atlasX + cellW, face->atlasY + face->cellH};
    face->atlasX += cellW;
    face->atlasRowHeight = face->cellH;
    slot->blank = false;
}

int Round(double v) { return int(std::floor(v + 0.5)); }

// The face for a target's scale: the font's own at 1, else one rasterised from the font at the
// scaled size (at 2x a 24-pixel cell's glyph comes from a 48-pixel font), remade when the
// scale changes. Null when no face could be made there.
FontFace* FaceAt(PlatFont* font, double sx, double sy) {
    if (sx == 1.0 && sy == 1.0) return &font->base;
    const double scale = sx < sy ? sx : sy;
    if (font->scaled && font->scaled->scale == scale) return font->scaled->ttf ? font->scaled : nullptr;
    if (font->scaled) {
        CloseFace(font->scaled);
        delete font->scaled;
    }
    font->scaled = new FontFace();
    FontFace* face = font->scaled;
    face->scale = scale;
    face->cellW = Round(font->cellWidth * scale);
    face->cellH = Round(font->cellHeight * scale);
    int size = 0;
    face->ttf = OpenSized(font->path, face->cellH, face->cellW, font->italic, &size);
    face->atlasMaxHeight = 8192;
    return face->ttf ? face : nullptr;
}

}  // namespace

PlatFont* PlatCreateFont(int height, int width, bool italic, const char* faceSjis) {
    if (height <= 0 || width <= 0 || height > 256 || width > 128) return nullptr;
    char faceUtf8[64] = "";
    PlatSjisToUtf8(faceSjis, std::strlen(faceSjis), faceUtf8, sizeof faceUtf8);
    char path[1024];
    if (!FindJapaneseFont(FamilyFor(faceUtf8), path, sizeof path)) return nullptr;
    if (!s_ttfStarted) {
        if (TTF_Init() != 0) return nullptr;
        s_ttfStarted = true;
    }
    int size = 0;
    TTF_Font* ttf = OpenSized(path, height, width, italic, &size);
    if (!ttf) return nullptr;
    PlatFont* font = new PlatFont();
    std::snprintf(font->path, sizeof font->path, "%s", path);
    font->italic = italic;
    font->cellHeight = height;
    font->cellWidth = width;
    font->drawSize = size;
    FontFace& base = font->base;
    base.ttf = ttf;
    base.scale = 1.0;
    base.cellW = width;
    base.cellH = height;
    // Room for kAtlasGlyphs two-byte cells, in a power-of-two height.
    const int perRow = kAtlasWidth / (2 * width);
    const int needed = (kAtlasGlyphs + perRow - 1) / perRow * height;
    base.atlasMaxHeight = 64;
    while (base.atlasMaxHeight < needed && base.atlasMaxHeight < 2048) base.atlasMaxHeight *= 2;
    return font;
}

void PlatReleaseFont(PlatFont* font) {
    if (!font) return;
    CloseFace(&font->base);
    CloseFace(font->scaled);
    delete font->scaled;
    delete font;
}

int PlatGlyphsRasterised() { return s_glyphsRasterised; }

bool PlatTextChange(const PlatTextCall& was, const PlatTextCall& now, PlatBox* box) {
    // Only the same text call with other bytes: anything else changes the whole rectangle.
    if (!now.font || was.font != now.font || std::memcmp(&was.rect, &now.rect, sizeof was.rect) != 0 ||
        was.format != now.format || was.argb != now.argb || was.drawIndex != now.drawIndex)
        return false;
    static PlatGlyphPlace a[kMaxRecordedTextBytes], b[kMaxRecordedTextBytes];
    const PlatFont* f = now.font;
    const int na = PlatLayoutText(f->cellWidth, f->cellHeight, was.bytes, was.length < kMaxRecordedTextBytes ? was.length : kMaxRecordedTextBytes,
                                  was.rect, was.format, a, kMaxRecordedTextBytes);
    const int nb = PlatLayoutText(f->cellWidth, f->cellHeight, now.bytes, now.length < kMaxRecordedTextBytes ? now.length : kMaxRecordedTextBytes,
                                  now.rect, now.format, b, kMaxRecordedTextBytes);
    // The cells of the glyphs that differ, in either text: typing one more character changes
    // one cell, not the whole window.
    bool any = false;
    const auto unite = [&](const PlatGlyphPlace& p) {
        const PlatBox c = {p.x, p.y, p.x + f->cellWidth * (p.wide ? 2 : 1), p.y + f->cellHeight};
        if (!any) *box = c;
        any = true;
        box->x0 = c.x0 < box->x0 ? c.x0 : box->x0;
        box->y0 = c.y0 < box->y0 ? c.y0 : box->y0;
        box->x1 = c.x1 > box->x1 ? c.x1 : box->x1;
        box->y1 = c.y1 > box->y1 ? c.y1 : box->y1;
    };
    const int n = na > nb ? na : nb;
    for (int i = 0; i < n; ++i) {
        if (i < na && i < nb && a[i].x == b[i].x && a[i].y == b[i].y && a[i].code == b[i].code && a[i].wide == b[i].wide)
            continue;
        if (i < na) unite(a[i]);
        if (i < nb) unite(b[i]);
    }
    if (!any) *box = {0, 0, 0, 0};
    // Within the rectangle, where the text is clipped.
    const PlatRect& r = now.rect;
    box->x0 = box->x0 > r.left ? box->x0 : r.left;
    box->y0 = box->y0 > r.top ? box->y0 : r.top;
    box->x1 = box->x1 < r.right ? box->x1 : r.right;
    box->y1 = box->y1 < r.bottom ? box->y1 : r.bottom;
    if (box->x1 < box->x0) box->x1 = box->x0;
    if (box->y1 < box->y0) box->y1 = box->y0;
    return true;
}

void ComposeText(const PlatTextCall& call, const PlatBox& within, const PlatTarget& target) {
    PlatFont* font = call.font;
    if (!font || !target.image) return;
    FontFace* face = FaceAt(font, target.sx, target.sy);
    if (!face) return;
    const PlatRect& rect = call.rect;
    // The rectangle in target pixels; a game pixel's edges round to the nearest target edge.
    const double sx = target.sx, sy = target.sy;
    const PlatBox r = {Round(rect.left * sx), Round(rect.top * sy), Round(rect.right * sx), Round(rect.bottom * sy)};
    PlatBox clip = {r.x0 > within.x0 ? r.x0 : within.x0, r.y0 > within.y0 ? r.y0 : within.y0,
                    r.x1 < within.x1 ? r.x1 : within.x1, r.y1 < within.y1 ? r.y1 : within.y1};
    if (clip.x1 <= clip.x0 || clip.y1 <= clip.y0) return;
    static PlatGlyphPlace places[kMaxRecordedTextBytes];
    const int length = call.length < kMaxRecordedTextBytes ? call.length : kMaxRecordedTextBytes;
    // Laid out in the game's cells, placed where those cells fall in the target.
    const int placed = PlatLayoutText(font->cellWidth, font->cellHeight, call.bytes, length, rect, call.format,
                                      places, kMaxRecordedTextBytes);
    // The text colour, premultiplied, as the one pixel of a repeating image.
    const uint32_t argb = call.argb, a = argb >> 24;
    const auto mul = [a](uint32_t c) { c = c * a + 127; return (c + (c >> 8)) >> 8; };
    g_plat.colourBits = a << 24 | mul((argb >> 16) & 0xff) << 16 | mul((argb >> 8) & 0xff) << 8 | mul(argb & 0xff);
    // The glyphs' coverage is gathered into one mask over the clip, then the colour is laid
    // through it in one go: one composite for the text instead of one per character.
    const size_t stride = size_t(target.w);
    for (int y = clip.y0; y < clip.y1; ++y)
        std::memset(target.coverage + size_t(y) * stride + clip.x0, 0, size_t(clip.x1 - clip.x0));
    bool any = false;
    for (int i = 0; i < placed; ++i) {
        // Only the glyphs that touch the composed area are drawn (and rasterised, once).
        const int cells = places[i].wide ? 2 : 1;
        const int px = Round(places[i].x * sx), py = Round(places[i].y * sy);
        int x0 = px, y0 = py;
        int x1 = Round((places[i].x + font->cellWidth * cells) * sx), y1 = Round((places[i].y + font->cellHeight) * sy);
        if (x1 > px + face->cellW * cells) x1 = px + face->cellW * cells;
        if (y1 > py + face->cellH) y1 = py + face->cellH;
        x0 = x0 > clip.x0 ? x0 : clip.x0;
        y0 = y0 > clip.y0 ? y0 : clip.y0;
        x1 = x1 < clip.x1 ? x1 : clip.x1;
        y1 = y1 < clip.y1 ? y1 : clip.y1;
        if (x1 <= x0 || y1 <= y0) continue;
        GlyphSlot* slot = FindGlyph(face, places[i].code);
        if (!slot) continue;
        if (!slot->ready) Rasterise(face, slot, places[i].wide);
        if (slot->blank) continue;
        // Cells never overlap: each glyph's coverage is copied into its own cell.
        const int ax = slot->atlas.x0 + (x0 - px), ay = slot->atlas.y0 + (y0 - py);
        for (int y = y0; y < y1; ++y)
            std::memcpy(target.coverage + size_t(y) * stride + x0, face->atlasBits + size_t(ay + y - y0) * kAtlasWidth + ax,
                        size_t(x1 - x0));
        any = true;
    }
    if (!any) return;
    pixman_image_composite32(PIXMAN_OP_OVER, g_plat.colourImage, target.coverageImage, target.image, 0, 0, clip.x0,
                             clip.y0, clip.x0, clip.y0, clip.x1 - clip.x0, clip.y1 - clip.y0);
}
