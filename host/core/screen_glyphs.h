// The character the screen shows for each of the 256 codes of the loaded
// font: the one table every text output reads (the terminal's cells, the
// script's dump text, the page's text for screen readers).
//
// A code whose bitmap is the standard one is its code page 437 character. A
// code the program redefined is shown by the character whose standard bitmap
// looks most like the loaded one: the bitmaps are compared pixel by pixel,
// allowing a shift of a row or two and a column, against a few candidates
// drawn from the standard font (the radical sign, the raised 2, the round dot,
// the diagonal cross, ...) and then against every standard glyph. The host
// knows only the glyphs the platform holds, never which program loaded them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/video.h"

namespace tabulon::host {

using GlyphRows = std::uint8_t[platform::kGlyphRows];
using FontBitmaps = std::uint8_t[platform::kFontChars][platform::kGlyphRows];

// The character that resembles a bitmap, by the standard font.
char32_t MatchGlyph(const GlyphRows& bitmap, const FontBitmaps& standard);

// For a terminal that does not decode UTF-8, a glyph is sent as one byte
// that takes one cell: printable ASCII, or a byte of the terminal's own
// line-drawing set (DEC special graphics), marked by this bit.
inline constexpr char32_t kLineDrawing = 0x40000000;

// The glyph such a terminal is sent for a character: ASCII as it is; the
// lines, corners, shades, blocks, the degree, plus-minus, pi, pound and dot
// from the line-drawing set (double lines drawn single, every shade and the
// full block the set's checkerboard); anything else a plain ASCII stand-in
// (an accented letter without its accent, an arrow as > < ^ v, ...).
char32_t NarrowGlyph(char32_t glyph);

struct GlyphTable {
  char32_t of[platform::kFontChars] = {};
  char32_t narrow[platform::kFontChars] = {};  // NarrowGlyph of each
  std::uint8_t font[platform::kFontChars][platform::kGlyphRows] = {};  // the font it was built from
  bool built = false;
  bool matched = false;  // built against an installed standard font
};

// Rebuilds the table when the font differs from the one it was built from.
void UpdateGlyphTable(GlyphTable& table, const FontBitmaps& font, const FontBitmaps& standard);

// The same against the platform's standard font; before a host installed
// one (all zero), every code is its code page 437 character.
void UpdateScreenGlyphs(GlyphTable& table, const FontBitmaps& font);

// The table for the font the platform's video holds now (kept here, rebuilt
// when that font changes).
const GlyphTable& ScreenGlyphs();

// Appends the character a table shows for a cell's code as UTF-8, as text
// dumps want it: the no-break space of a blank cell (FFh) as a plain space.
void AppendCellText(std::string& out, const GlyphTable& table, std::uint8_t code);

}  // namespace tabulon::host
