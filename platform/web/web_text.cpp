// web_text.cpp -- code page 932 text in the browser, and the game's fonts in fixed cells: the
// layout is the native one (text_layout.cpp); each character is drawn by the canvas with the
// IPA fonts the page loads, at the canvas's own resolution.
#include <emscripten.h>

#include <cstdlib>
#include <cstring>

#include "platform/web/web_local.h"

namespace {

#include "cp932_table.inc"

// Writes one code point as UTF-8; false when it does not fit with a terminator after it.
bool PutUtf8(uint32_t cp, char* out, size_t outSize, size_t* at) {
    char bytes[4];
    size_t n;
    if (cp < 0x80) {
        bytes[0] = char(cp), n = 1;
    } else if (cp < 0x800) {
        bytes[0] = char(0xC0 | cp >> 6), bytes[1] = char(0x80 | (cp & 0x3F)), n = 2;
    } else {
        bytes[0] = char(0xE0 | cp >> 12), bytes[1] = char(0x80 | ((cp >> 6) & 0x3F)), bytes[2] = char(0x80 | (cp & 0x3F));
        n = 3;
    }
    if (*at + n + 1 > outSize) return false;
    std::memcpy(out + *at, bytes, n);
    *at += n;
    return true;
}

// The next code point of UTF-8 text, or -1 for a malformed sequence.
int32_t NextUtf8(const uint8_t* s, size_t length, size_t* at) {
    const uint8_t b = s[*at];
    const int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0 || *at + size_t(extra) >= length) return -1;
    uint32_t cp = extra == 0 ? b : extra == 1 ? (b & 0x1Fu) : extra == 2 ? (b & 0x0Fu) : (b & 0x07u);
    for (int i = 1; i <= extra; ++i) {
        const uint8_t c = s[*at + size_t(i)];
        if ((c & 0xC0) != 0x80) return -1;
        cp = cp << 6 | (c & 0x3Fu);
    }
    static const uint32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
    *at += size_t(extra) + 1;
    return int32_t(cp);
}

bool IsLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

}  // namespace

int WebSjisCodeToUnicode(uint16_t code, bool wide) {
    if (!wide) return code == 0 ? 0 : kCp932Single[code & 0xFF] ? kCp932Single[code & 0xFF] : -1;
    const int lead = code >> 8, trail = code & 0xFF;
    if (lead < 0x81 || trail < 0x40) return -1;
    const uint16_t cp = kCp932Double[(lead - 0x81) * 192 + (trail - 0x40)];
    return cp ? cp : -1;
}

int PlatSjisToUtf8(const char* sjis, size_t sjisLength, char* out, size_t outSize) {
    if (!out || outSize == 0) return -1;
    out[0] = 0;
    const uint8_t* s = reinterpret_cast<const uint8_t*>(sjis);
    size_t at = 0;
    for (size_t i = 0; i < sjisLength; ++i) {
        int cp;
        if (IsLeadByte(s[i])) {
            if (i + 1 >= sjisLength) return -1;
            cp = WebSjisCodeToUnicode(uint16_t(s[i] << 8 | s[i + 1]), true);
            ++i;
        } else {
            cp = WebSjisCodeToUnicode(s[i], false);
        }
        if (cp < 0 || !PutUtf8(uint32_t(cp), out, outSize, &at)) {
            out[at] = 0;
            return -1;
        }
    }
    out[at] = 0;
    return int(at);
}

int PlatUtf8ToSjis(const char* utf8, size_t utf8Length, char* out, size_t outSize) {
    if (!out || outSize == 0) return -1;
    out[0] = 0;
    const uint8_t* s = reinterpret_cast<const uint8_t*>(utf8);
    const size_t count = sizeof kCp932FromUnicode / sizeof kCp932FromUnicode[0];
    size_t at = 0, i = 0;
    while (i < utf8Length) {
        const int32_t cp = NextUtf8(s, utf8Length, &i);
        // Binary search of the table sorted by code point.
        size_t lo = 0, hi = count;
        while (cp > 0 && lo < hi) {
            const size_t mid = (lo + hi) / 2;
            if (kCp932FromUnicode[mid][0] < uint32_t(cp)) lo = mid + 1;
            else hi = mid;
        }
        const bool known = cp == 0 || (cp > 0 && lo < count && kCp932FromUnicode[lo][0] == uint32_t(cp));
        const uint16_t code = cp > 0 && known ? kCp932FromUnicode[lo][1] : 0;
        const size_t n = code > 0xFF ? 2 : 1;
        if (!known || at + n + 1 > outSize) {
            out[at] = 0;
            return -1;
        }
        if (n == 2) out[at++] = char(code >> 8);
        out[at++] = char(code & 0xFF);
    }
    out[at] = 0;
    return int(at);
}

// ---- fonts ---------------------------------------------------------------------------------

// The page keeps each font's face, size and metrics; a font here is its number there.
EM_JS(int, WebJsCreateFont, (int cellH, int cellW, int italic, int mincho), {
    return Module.qmCreateFont(cellH, cellW, italic != 0, mincho != 0);
});

struct PlatFont {
    int id;
    int cellHeight;
    int cellWidth;
};

PlatFont* PlatCreateFont(int height, int width, bool italic, const char* faceSjis) {
    if (height <= 0 || width <= 0 || height > 256 || width > 128 || !faceSjis) return nullptr;
    char face[64] = "";
    PlatSjisToUtf8(faceSjis, std::strlen(faceSjis), face, sizeof face);
    const int id = WebJsCreateFont(height, width, italic ? 1 : 0, std::strstr(face, u8"明朝") ? 1 : 0);
    if (id < 0) return nullptr;  // the page has no Japanese font
    return new PlatFont{id, height, width};
}

void PlatReleaseFont(PlatFont* font) { delete font; }

EM_JS(void, WebJsDrawGlyphs, (int font, const int32_t* glyphs, int count, uint32_t argb, int left, int top, int right,
                              int bottom), {
    Module.qmDrawGlyphs(font, HEAP32.subarray(glyphs >> 2, (glyphs >> 2) + count * 4), count, argb, left, top, right,
                        bottom);
});

// Lays the recorded text out in its cells and hands the page one list of characters and
// places, clipped to the text's rectangle.
void WebDrawTextCall(const PlatTextCall& call) {
    const PlatFont* font = call.font;
    if (!font) return;
    static PlatGlyphPlace places[kMaxRecordedTextBytes];
    static int32_t glyphs[kMaxRecordedTextBytes * 4];
    const int length = call.length < kMaxRecordedTextBytes ? call.length : kMaxRecordedTextBytes;
    const int placed = PlatLayoutText(font->cellWidth, font->cellHeight, call.bytes, length, call.rect, call.format,
                                      places, kMaxRecordedTextBytes);
    int n = 0;
    for (int i = 0; i < placed; ++i) {
        const int cp = WebSjisCodeToUnicode(places[i].code, places[i].wide);
        if (cp <= ' ' || cp == 0x3000) continue;  // blanks and unknown characters draw nothing
        glyphs[n * 4] = places[i].x;
        glyphs[n * 4 + 1] = places[i].y;
        glyphs[n * 4 + 2] = cp;
        glyphs[n * 4 + 3] = font->cellWidth * (places[i].wide ? 2 : 1);
        ++n;
    }
    if (n > 0)
        WebJsDrawGlyphs(font->id, glyphs, n, call.argb, call.rect.left, call.rect.top, call.rect.right,
                        call.rect.bottom);
}
