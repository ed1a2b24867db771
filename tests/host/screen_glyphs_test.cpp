// Redefined glyphs are shown by the character they look like, found by
// comparing bitmaps with the standard font; the screen's text shows them so.
#include "host/core/screen_glyphs.h"

#include <gtest/gtest.h>

#include <cstring>

#include "host/core/console_font.h"
#include "host/core/cp437.h"
#include "host/core/screen_text.h"
#include "platform/machine.h"
#include "platform/memory.h"

namespace tabulon::host {
namespace {

class ScreenGlyphsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(ReadConsoleFont(kConsoleFontPath, standard_, error)) << error;
  }
  FontGlyphs standard_{};
};

// The bitmaps the toolkit and the calculator load (one byte a pixel row).
struct Redefined {
  std::uint8_t code;
  std::uint8_t rows[16];
  char32_t expected;
};
const Redefined kProgramGlyphs[] = {
    {0xFA, {0, 0, 0, 0, 0, 0x18, 0x3C, 0x3C, 0x18, 0, 0, 0, 0, 0, 0, 0}, U'\u2022'},                 // round dot
    {0xFB, {0, 0, 0xC3, 0x66, 0x66, 0x3C, 0x18, 0x18, 0x3C, 0x66, 0x66, 0xC3, 0, 0, 0, 0}, U'\u2715'},  // cross
    {0xFD, {0, 0x0F, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0xEC, 0x6C, 0x6C, 0x3C, 0x1C, 0, 0, 0, 0}, U'\u221A'},  // radical
    {0xFE, {0x78, 0xCC, 0x18, 0x30, 0x60, 0xFC, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, U'\u00B2'},            // raised 2
};

TEST_F(ScreenGlyphsTest, TheProgramsFourGlyphsAreRecognised) {
  for (const Redefined& glyph : kProgramGlyphs)
    EXPECT_EQ(MatchGlyph(glyph.rows, standard_), glyph.expected) << "code " << int(glyph.code);
}

TEST_F(ScreenGlyphsTest, TheTableFollowsTheLoadedFont) {
  FontGlyphs font;
  std::memcpy(font, standard_, sizeof(font));
  GlyphTable table;
  UpdateGlyphTable(table, font, standard_);
  EXPECT_EQ(table.of[0xFB], U'\u221A') << "the standard 0xFB is the radical sign";
  EXPECT_EQ(table.of[0x41], U'A');
  for (const Redefined& glyph : kProgramGlyphs) std::memcpy(font[glyph.code], glyph.rows, 16);
  // A letter moved down a row by a font of its own is still that letter.
  for (int row = 15; row > 0; --row) font['K'][row] = standard_['K'][row - 1];
  font['K'][0] = 0;
  std::memset(font['Q'], 0, 16);  // an emptied glyph is a blank
  UpdateGlyphTable(table, font, standard_);
  for (const Redefined& glyph : kProgramGlyphs) EXPECT_EQ(table.of[glyph.code], glyph.expected) << int(glyph.code);
  EXPECT_EQ(table.of['K'], U'K');
  EXPECT_EQ(table.of['Q'], U' ');
  for (int code = 0; code < 256; ++code) {
    if (code == 'K' || code == 'Q' || code == 0xFA || code == 0xFB || code == 0xFD || code == 0xFE) continue;
    EXPECT_EQ(table.of[code], Cp437ToUnicode(static_cast<std::uint8_t>(code))) << "unchanged code " << code;
  }
}

// The rule every text output follows, cell by cell, with the program's
// glyphs loaded through the video service: with the standard font
// installed, what the glyph looks like; without it, the code's own
// character; a blank cell is a space either way.
TEST_F(ScreenGlyphsTest, TheScreensTextShowsEachCellAsTheScreenDoes) {
  struct Case {
    std::uint8_t code;
    const char* with_standard;  // UTF-8
    const char* without;
  };
  const Case cases[] = {
      {'A', "A", "A"},          {0xFB, "\u2715", "\u221A"}, {0xFD, "\u221A", "\u00B2"}, {0xFE, "\u00B2", "\u25A0"},
      {0xFA, "\u2022", "\u00B7"}, {0xC4, "\u2500", "\u2500"}, {0xFF, " ", " "},           {0x00, " ", " "},
      {0xF9, "\u2219", "\u2219"},
  };
  for (const bool installed : {true, false}) {
    SCOPED_TRACE(installed ? "standard font installed" : "no standard font");
    const FontGlyphs none{};
    platform::InstallStandardFont(installed ? standard_ : none);
    platform::ResetMachine();
    platform::SetVideoMode(3);
    constexpr std::uint16_t kSegment = 0x5000;
    for (const Redefined& glyph : kProgramGlyphs) {
      for (int row = 0; row < 16; ++row) platform::PokeByte(kSegment, static_cast<std::uint16_t>(row), glyph.rows[row]);
      platform::LoadCharacterBitmaps(0, 16, 1, glyph.code, kSegment, 0);
    }
    std::string expected;
    int column = 1;
    for (const Case& c : cases) {
      platform::ColorTextPage()[(column++ - 1) * 2] = c.code;
      expected += installed ? c.with_standard : c.without;
    }
    EXPECT_EQ(ScreenRowText(1, 1, column - 1), expected);
  }
  platform::InstallStandardFont(standard_);
}

// For a terminal without UTF-8 every code becomes one printable ASCII byte
// or a byte of the line-drawing set that draws a glyph there (5Fh-7Eh).
TEST_F(ScreenGlyphsTest, EveryCodeNarrowsToOneByteThatTakesOneCell) {
  for (int code = 0; code < 256; ++code) {
    const char32_t narrow = NarrowGlyph(Cp437ToUnicode(static_cast<std::uint8_t>(code)));
    const char32_t byte = narrow & ~kLineDrawing;
    const bool line_drawing = (narrow & kLineDrawing) != 0;
    EXPECT_TRUE(line_drawing ? byte >= 0x5F && byte <= 0x7E : byte >= 0x20 && byte <= 0x7E) << "code " << code;
    if (code >= 0x20 && code < 0x7F) {
      EXPECT_EQ(narrow, static_cast<char32_t>(code)) << "ASCII stays itself";
    }
  }
  struct Narrowed {
    char32_t glyph, narrow;
  };
  const Narrowed kNarrowed[] = {
      {U'\u2500', kLineDrawing | U'q'}, {U'\u2551', kLineDrawing | U'x'},  // lines, double ones single
      {U'\u2554', kLineDrawing | U'l'}, {U'\u2592', kLineDrawing | U'a'},  // a corner, a shade
      {U'\u00B0', kLineDrawing | U'f'}, {U'\u00A0', U' '},                 // degree; the no-break space
      {U'\u00E9', U'e'},               {U'\u25BA', U'>'},                  // accent dropped; an arrowhead
      {U'\u2715', U'x'},               {U'\u221A', U'v'},                  // the matched cross; the radical
  };
  for (const Narrowed& n : kNarrowed) EXPECT_EQ(NarrowGlyph(n.glyph), n.narrow) << std::hex << unsigned(n.glyph);
}

}  // namespace
}  // namespace tabulon::host
