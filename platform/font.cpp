// font.cpp -- Japanese fonts found through fontconfig, glyphs rasterised once into an atlas,
// and text laid out in the fixed cells the game counts with.
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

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

struct PlatFont {
    TTF_Font* ttf;
    int cellHeight;  // line advance
    int cellWidth;   // single-byte advance; a two-byte character takes two
    int drawSize;    // pixel size the glyphs are rasterised at
    // Coverage of each rasterised glyph (8 bits a pixel), made on the first draw: fonts never
    // drawn cost no memory.
    uint8_t* atlasBits;
    pixman_image_t* atlas;
    int atlasHeight;
    int atlasX, atlasY, atlasRowHeight;
    GlyphSlot glyphs[kGlyphSlots];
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

GlyphSlot* FindGlyph(PlatFont* font, uint16_t code) {
    uint32_t h = (code * 2654435761u) >> 20;
    for (int i = 0; i < kGlyphSlots; ++i) {
        GlyphSlot* slot = &font->glyphs[(h + uint32_t(i)) % kGlyphSlots];
        if (slot->code == code || slot->code == 0) {
            slot->code = code;
            return slot;
        }
    }
    return nullptr;  // table full: the character is not drawn
}

// Rasterises one character into the font's atlas, once.
void Rasterise(PlatFont* font, GlyphSlot* slot, bool wide) {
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
    if (cp == ' ' || cp == 0x3000 || !TTF_GlyphIsProvided32(font->ttf, cp)) return;
    SDL_Color white = {255, 255, 255, 255};
    SDL_Surface* glyph = TTF_RenderGlyph32_Blended(font->ttf, cp, white);
    if (!glyph) return;
    ++s_glyphsRasterised;
    const int cellW = font->cellWidth * (wide ? 2 : 1);
    const int w = glyph->w < cellW ? glyph->w : cellW;
    const int h = glyph->h < font->cellHeight ? glyph->h : font->cellHeight;
    if (font->atlasX + cellW > kAtlasWidth) {
        font->atlasX = 0;
        font->atlasY += font->atlasRowHeight;
    }
    if (font->atlasY + font->cellHeight > font->atlasHeight) {
        SDL_FreeSurface(glyph);
        return;  // atlas full: drawn as a space
    }
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(glyph, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(glyph);
    if (!argb) return;
    // Centre the glyph's advance in its cell, vertically centre the line box; keep its coverage.
    const int offX = (cellW - w) / 2;
    const int offY = (font->cellHeight - h) / 2;
    SDL_LockSurface(argb);
    for (int y = 0; y < h; ++y) {
        const uint32_t* from = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(argb->pixels) + size_t(y) * size_t(argb->pitch));
        uint8_t* to = font->atlasBits + size_t(font->atlasY + offY + y) * kAtlasWidth + size_t(font->atlasX + offX);
        for (int x = 0; x < w; ++x) to[x] = uint8_t(from[x] >> 24);
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    slot->atlas = {font->atlasX, font->atlasY, font->atlasX + cellW, font->atlasY + font->cellHeight};
    font->atlasX += cellW;
    font->atlasRowHeight = font->cellHeight;
    slot->blank = false;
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
    // The largest size whose line fits the cell height and whose full-width glyph fits
    // two cells: the glyphs keep their shape instead of being squeezed.
    int size = height;
    if (size > 2 * width) size = 2 * width;
    TTF_Font* ttf = TTF_OpenFont(path, size);
    while (ttf && size > 4 && TTF_FontHeight(ttf) > height) {
        TTF_CloseFont(ttf);
        ttf = TTF_OpenFont(path, --size);
    }
    if (!ttf) return nullptr;
    TTF_SetFontHinting(ttf, TTF_HINTING_LIGHT);
    if (italic) TTF_SetFontStyle(ttf, TTF_STYLE_ITALIC);
    PlatFont* font = new PlatFont();
    font->ttf = ttf;
    font->cellHeight = height;
    font->cellWidth = width;
    font->drawSize = size;
    // Room for kAtlasGlyphs two-byte cells, in a power-of-two height.
    const int perRow = kAtlasWidth / (2 * width);
    const int needed = (kAtlasGlyphs + perRow - 1) / perRow * height;
    font->atlasHeight = 64;
    while (font->atlasHeight < needed && font->atlasHeight < 2048) font->atlasHeight *= 2;
    return font;
}

void PlatReleaseFont(PlatFont* font) {
    if (!font) return;
    if (font->atlas) pixman_image_unref(font->atlas);
    std::free(font->atlasBits);
    if (font->ttf) TTF_CloseFont(font->ttf);
    delete font;
}

int PlatGlyphsRasterised() { return s_glyphsRasterised; }

void PlatDrawText(PlatFont* font, const char* sjis, int count, const PlatRect& rect, int format, uint32_t argb) {
    if (g_platFrame.textCount < kMaxRecordedTexts) {
        PlatTextCall& call = g_platFrame.texts[g_platFrame.textCount];
        call.font = font;
        call.rect = rect;
        call.format = format;
        call.argb = argb;
        int n = count < 0 ? (sjis ? int(std::strlen(sjis)) : 0) : count;
        call.length = n;
        if (n > kMaxRecordedTextBytes) n = kMaxRecordedTextBytes;
        if (n > 0) std::memcpy(call.bytes, sjis, size_t(n));
        call.drawIndex = g_platFrame.drawCount;
    }
    ++g_platFrame.textCount;
}

void ComposeText(const PlatTextCall& call, const PlatBox& within) {
    PlatFont* font = call.font;
    if (!font || !g_plat.canvas) return;
    if (!font->atlas) {
        font->atlasBits = static_cast<uint8_t*>(std::calloc(size_t(kAtlasWidth) * size_t(font->atlasHeight), 1));
        if (!font->atlasBits) return;
        font->atlas = pixman_image_create_bits(PIXMAN_a8, kAtlasWidth, font->atlasHeight,
                                               reinterpret_cast<uint32_t*>(font->atlasBits), kAtlasWidth);
        if (!font->atlas) return;
    }
    const PlatRect& rect = call.rect;
    PlatBox clip = {rect.left > within.x0 ? rect.left : within.x0, rect.top > within.y0 ? rect.top : within.y0,
                    rect.right < within.x1 ? rect.right : within.x1, rect.bottom < within.y1 ? rect.bottom : within.y1};
    if (clip.x1 <= clip.x0 || clip.y1 <= clip.y0) return;
    static PlatGlyphPlace places[kMaxRecordedTextBytes];
    const int length = call.length < kMaxRecordedTextBytes ? call.length : kMaxRecordedTextBytes;
    const int placed = PlatLayoutText(font->cellWidth, font->cellHeight, call.bytes, length, rect, call.format,
                                      places, kMaxRecordedTextBytes);
    // The text colour, premultiplied, as the one pixel of a repeating image.
    const uint32_t argb = call.argb, a = argb >> 24;
    const auto mul = [a](uint32_t c) { c = c * a + 127; return (c + (c >> 8)) >> 8; };
    g_plat.colourBits = a << 24 | mul((argb >> 16) & 0xff) << 16 | mul((argb >> 8) & 0xff) << 8 | mul(argb & 0xff);
    // The glyphs' coverage is gathered into one mask over the clip, then the colour is laid
    // through it in one go: one composite for the text instead of one per character.
    for (int y = clip.y0; y < clip.y1; ++y)
        std::memset(g_plat.coverage + size_t(y) * size_t(g_plat.width) + clip.x0, 0, size_t(clip.x1 - clip.x0));
    bool any = false;
    for (int i = 0; i < placed; ++i) {
        // Only the glyphs that touch the composed area are drawn (and rasterised, once).
        const int cellW = font->cellWidth * (places[i].wide ? 2 : 1);
        int x0 = places[i].x, y0 = places[i].y, x1 = x0 + cellW, y1 = y0 + font->cellHeight;
        x0 = x0 > clip.x0 ? x0 : clip.x0;
        y0 = y0 > clip.y0 ? y0 : clip.y0;
        x1 = x1 < clip.x1 ? x1 : clip.x1;
        y1 = y1 < clip.y1 ? y1 : clip.y1;
        if (x1 <= x0 || y1 <= y0) continue;
        GlyphSlot* slot = FindGlyph(font, places[i].code);
        if (!slot) continue;
        if (!slot->ready) Rasterise(font, slot, places[i].wide);
        if (slot->blank) continue;
        // Cells never overlap: each glyph's coverage is copied into its own cell.
        const int ax = slot->atlas.x0 + (x0 - places[i].x), ay = slot->atlas.y0 + (y0 - places[i].y);
        for (int y = y0; y < y1; ++y)
            std::memcpy(g_plat.coverage + size_t(y) * size_t(g_plat.width) + x0,
                        font->atlasBits + size_t(ay + y - y0) * kAtlasWidth + ax, size_t(x1 - x0));
        any = true;
    }
    if (!any) return;
    pixman_image_composite32(PIXMAN_OP_OVER, g_plat.colourImage, g_plat.coverageImage, g_plat.canvas, 0, 0, clip.x0,
                             clip.y0, clip.x0, clip.y0, clip.x1 - clip.x0, clip.y1 - clip.y0);
}
