// text_layout.cpp -- where each character of a Shift-JIS text goes in the fixed cells the game
// counts with: the one layout every platform draws text by.
#include <cstring>

#include "platform/harness.h"

namespace {

bool IsLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

}  // namespace

int PlatLayoutText(int cellWidth, int cellHeight, const char* sjis, int count, const PlatRect& rect, int format,
                   PlatGlyphPlace* places, int maxPlaces) {
    if (!sjis || cellWidth <= 0 || cellHeight <= 0) return 0;
    const uint8_t* s = reinterpret_cast<const uint8_t*>(sjis);
    const int n = count < 0 ? int(std::strlen(sjis)) : count;
    const bool singleLine = (format & kTextSingleLine) != 0;
    // A single line is measured first, to centre or right-align it.
    int lineWidth = 0;
    if (singleLine) {
        for (int i = 0; i < n; ++i) {
            if (s[i] == 0 || s[i] == '\n' || s[i] == '\r') continue;
            if (IsLeadByte(s[i]) && i + 1 < n) {
                lineWidth += 2 * cellWidth;
                ++i;
            } else {
                lineWidth += cellWidth;
            }
        }
    }
    int x = rect.left, y = rect.top;
    if (singleLine) {
        if (format & kTextCenter) x = rect.left + (rect.right - rect.left - lineWidth) / 2;
        else if (format & kTextRight) x = rect.right - lineWidth;
        if (format & kTextVCenter) y = rect.top + (rect.bottom - rect.top - cellHeight) / 2;
    }
    int placed = 0;
    for (int i = 0; i < n; ++i) {
        const uint8_t b = s[i];
        if (b == 0 || b == '\r') continue;  // cut text leaves zero bytes: they take no room
        if (b == '\n') {
            if (!singleLine) {
                x = rect.left;
                y += cellHeight;
            }
            continue;
        }
        PlatGlyphPlace p;
        p.x = x;
        p.y = y;
        if (IsLeadByte(b) && i + 1 < n) {
            p.code = uint16_t(b << 8 | s[i + 1]);
            p.wide = true;
            ++i;
            x += 2 * cellWidth;
        } else {
            p.code = b;
            p.wide = false;
            x += cellWidth;
        }
        if (placed < maxPlaces) places[placed] = p;
        ++placed;
    }
    return placed < maxPlaces ? placed : maxPlaces;
}
