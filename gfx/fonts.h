// fonts.h -- the game's seven fonts and its text drawing. Created on the first title frame,
// kept until shutdown; a font that could not be made stays null and draws nothing.
#pragma once

#include "platform/platform.h"

extern PlatFont* MessageFont;  // message window text
extern PlatFont* SmallFont;    // save-slot dates, mini-game captions
extern PlatFont* MediumFont;   // the corridor's closing caption
extern PlatFont* Font20;
extern PlatFont* ItalicFont;
extern PlatFont* Font26;
extern PlatFont* TinyFont;

// Text formats of the game's draw calls.
constexpr int kFormatMessage = 0;         // left, top, line breaks honoured
constexpr int kFormatCentredLine = 0x25;  // centred both ways, one line
constexpr int kFormatRightLine = 0x26;    // right-aligned, vertically centred, one line

void CreateFonts();
void ReleaseFonts();
// Draws a text (count bytes, or to its terminator when negative) in a rectangle.
void DrawText(PlatFont* font, const char* sjis, int count, int left, int top, int right, int bottom, int format,
              uint32_t argb);
