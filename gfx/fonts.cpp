// fonts.cpp -- creating the fonts from their fixed descriptions, and drawing text with them.
#include "gfx/fonts.h"

#include "common/texts.h"

PlatFont* MessageFont;
PlatFont* SmallFont;
PlatFont* MediumFont;
PlatFont* Font20;
PlatFont* ItalicFont;
PlatFont* Font26;
PlatFont* TinyFont;

namespace {

struct FontDescription {
    PlatFont** slot;
    int height;
    int width;
    bool italic;
    const char* face;
};

// In creation order. The faces are the game's names; the platform finds a Japanese face
// of that kind (gothic or mincho) on this system.
const FontDescription kFonts[] = {
    {&MessageFont, 32, 12, false, kTextGothicFace}, {&SmallFont, 12, 6, false, kTextMinchoFace},
    {&MediumFont, 18, 9, false, kTextMinchoFace},   {&Font20, 20, 10, false, kTextMinchoFace},
    {&ItalicFont, 30, 15, true, kTextGothicFace},   {&Font26, 26, 13, false, kTextGothicFace},
    {&TinyFont, 8, 4, false, kTextMinchoFace},
};

}  // namespace

void CreateFonts() {
    bool missing = false;
    for (const FontDescription& d : kFonts) {
        if (!*d.slot) *d.slot = PlatCreateFont(d.height, d.width, d.italic, d.face);
        missing = missing || !*d.slot;
    }
    // Without a Japanese font the game still plays; the player is told why it has no text.
    if (missing)
        PlatMessageBox(kTextNoJapaneseFont, kTextErrorCaption);
}

void ReleaseFonts() {
    for (const FontDescription& d : kFonts) {
        PlatReleaseFont(*d.slot);
        *d.slot = nullptr;
    }
}

void DrawText(PlatFont* font, const char* sjis, int count, int left, int top, int right, int bottom, int format,
              uint32_t argb) {
    PlatDrawText(font, sjis, count, PlatRect{left, top, right, bottom}, format, argb);
}

