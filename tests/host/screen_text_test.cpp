/*
 * Checks how text-mode video memory becomes text. The first tests cover the two steps for one
 * character: a code page 437 byte to a Unicode character, then that character to UTF-8. The
 * fixture's tests write character and attribute bytes straight into the colour text page and read
 * them back as row text, as hex cells and as the end text. That page is shared machine state, so
 * each of those tests starts from a reset.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "host/core/cp437.h"
#include "host/core/screen_text.h"
#include "platform/machine.h"
#include "platform/memory.h"

namespace tabulon::host {
namespace {

TEST(Cp437, MapsTheGlyphsTheVgaDraws) {
  const struct {
    int code;
    char32_t unicode;
  } cases[] = {
      {0x00, U' '},     {0x01, U'\u263A'}, {0x07, U'\u2022'}, {0x0A, U'\u25D9'}, {0x1B, U'\u2190'},
      {0x20, U' '},     {0x41, U'A'},      {0x7E, U'~'},      {0x7F, U'\u2302'}, {0x80, U'\u00C7'},
      {0xB3, U'\u2502'}, {0xC4, U'\u2500'}, {0xC9, U'\u2554'}, {0xDB, U'\u2588'}, {0xE1, U'\u00DF'},
      {0xE6, U'\u00B5'}, {0xF9, U'\u2219'}, {0xFA, U'\u00B7'}, {0xFB, U'\u221A'}, {0xFD, U'\u00B2'},
      {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
  };
  for (const auto& c : cases) EXPECT_EQ(Cp437ToUnicode(std::uint8_t(c.code)), c.unicode) << std::hex << c.code;
}

// No byte of video memory may reach a terminal as a control character, and
// apart from the two blanks every byte has a character of its own.
TEST(Cp437, NeverGivesAControlCharacterAndKeepsBytesApart) {
  std::set<char32_t> seen;
  for (int code = 0; code < 256; ++code) {
    const char32_t u = Cp437ToUnicode(std::uint8_t(code));
    EXPECT_FALSE(u < 0x20 || (u >= 0x7F && u < 0xA0)) << std::hex << code;
    // Code 0x00 gives the same U+0020 as 0x20, so it is left out of the uniqueness check; 0xFF
    // gives U+00A0 and stays distinct.
    if (code != 0x00) {
      EXPECT_TRUE(seen.insert(u).second) << std::hex << code;
    }
  }
}

// A surrogate (0xD800) and a value past 0x10FFFF both come out as EF BF BD, the UTF-8 form of
// U+FFFD.
TEST(AppendUtf8, EncodesEachLengthAndReplacesWhatIsNoCharacter) {
  const struct {
    char32_t cp;
    const char* bytes;
  } cases[] = {
      {U'A', "A"},
      {0xE9, "\xC3\xA9"},
      {0x2502, "\xE2\x94\x82"},
      {0x1F600, "\xF0\x9F\x98\x80"},
      {0xD800, "\xEF\xBF\xBD"},
      {0x110000, "\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    std::string out;
    AppendUtf8(out, c.cp);
    EXPECT_EQ(out, c.bytes) << std::hex << c.cp;
  }
}

class ScreenTextTest : public testing::Test {
 protected:
  void SetUp() override { platform::ResetMachine(); }
  static void Put(int row, int column, std::uint8_t ch, std::uint8_t attribute = 0x07) {
    // Rows and columns count from 1, and TextCellOffset takes the column first, the reverse of
    // Put.
    std::uint8_t* cell = platform::ColorTextPage() + platform::TextCellOffset(column, row);
    cell[0] = ch;
    cell[1] = attribute;
  }
  static void PutText(int row, int column, const std::string& text) {
    for (char c : text) Put(row, column++, std::uint8_t(c));
  }
};

TEST_F(ScreenTextTest, RowsAsTextAndCells) {
  PutText(1, 1, "Hi");
  Put(1, 3, 0xFF, 0x70);  // a cleared window's fill reads as a blank
  Put(1, 4, 0x00);
  Put(1, 5, 0xC4, 0x1F);
  Put(1, 80, 0xFB);
  const std::string row1 = ScreenRowText(1);
  // Five written cells, 74 blanks and column 80 make the full 80; trailing blanks would be kept
  // here.
  EXPECT_EQ(row1, "Hi  \xE2\x94\x80" + std::string(74, ' ') + "\xE2\x88\x9A");
  EXPECT_EQ(ScreenRowText(1, 2, 5), "i  \xE2\x94\x80");
  // A range past the edges is clipped to columns 1 to 80, while a reversed one gives nothing.
  EXPECT_EQ(ScreenRowText(1, 79, 200), " \xE2\x88\x9A");
  EXPECT_EQ(ScreenRowText(1, 0, 1), "H");
  EXPECT_EQ(ScreenRowText(1, 5, 4), "");
  EXPECT_EQ(ScreenRowText(0), "");
  EXPECT_EQ(ScreenRowText(26), "");

  const std::string cells = ScreenRowCells(1);
  // Four hex digits a cell, attribute before character, with a space between cells but none at the
  // end: 80 * 5 - 1 = 399.
  ASSERT_EQ(cells.size(), 80u * 5 - 1);
  EXPECT_EQ(cells.substr(0, 25), "0748 0769 70FF 0700 1FC4 ");
  EXPECT_EQ(cells.substr(cells.size() - 9), "0720 07FB");
  for (std::size_t i = 0; i < 80; ++i) EXPECT_EQ(ScreenRowCells(25).substr(i * 5, 4), "0720");
}

TEST_F(ScreenTextTest, EndTextRunsToTheLastNonBlankRowWithoutTrailingBlanks) {
  EXPECT_EQ(ScreenEndText(), "");
  PutText(1, 1, "This program requires a mouse.");
  Put(2, 10, 0x20, 0x4F);  // colour alone does not make a row non-blank
  PutText(4, 3, "x");
  Put(6, 1, 0xFF, 0x70);
  EXPECT_TRUE(ScreenRowBlank(2));
  EXPECT_FALSE(ScreenRowBlank(4));
  EXPECT_EQ(ScreenEndText(), "This program requires a mouse.\n\n\n  x\n");
  PutText(25, 80, "!");
  // Rows 5 to 24 add 20 empty lines, and the blanks left of column 80 are kept.
  EXPECT_EQ(ScreenEndText(), "This program requires a mouse.\n\n\n  x\n" + std::string(20, '\n') + std::string(79, ' ') + "!\n");
}

}  // namespace
}  // namespace tabulon::host
