// The characters the terminal shows for the 256 codes of the loaded font.
//
// A code whose bitmap is the standard one is its code page 437 character. A
// code the program redefined is shown by the character whose standard bitmap
// looks most like the loaded one: the bitmaps are compared pixel by pixel,
// allowing a shift of a row or two and a column, against a few candidates
// drawn from the standard font (the radical sign, the raised 2, the round dot,
// the diagonal cross, ...) and then against every standard glyph.
#pragma once

#include <cstdint>

#include "platform/video.h"

namespace tabulon::host {

using GlyphRows = std::uint8_t[platform::kGlyphRows];
using FontBitmaps = std::uint8_t[platform::kFontChars][platform::kGlyphRows];

// The character that resembles a bitmap, by the standard font.
char32_t MatchGlyph(const GlyphRows& bitmap, const FontBitmaps& standard);

struct GlyphTable {
  char32_t of[platform::kFontChars] = {};
  std::uint8_t font[platform::kFontChars][platform::kGlyphRows] = {};  // the font it was built from
  bool built = false;
};

// Rebuilds the table when the font differs from the one it was built from.
void UpdateGlyphTable(GlyphTable& table, const FontBitmaps& font, const FontBitmaps& standard);

}  // namespace tabulon::host
