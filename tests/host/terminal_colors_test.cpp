// Colours: the palette registers through the VGA colour values to the
// terminal, the 256-colour fallback, the choice of mode, and how the
// attribute's blink bit and the pointer reach a cell.
#include "host/terminal/terminal_colors.h"

#include <gtest/gtest.h>

#include "host/terminal/terminal_screen.h"
#include "platform/memory.h"
#include "tests/support/cases.h"

namespace tabulon::host {
namespace {

TEST(TerminalColorsTest, ModeFromOptionThenEnvironment) {
  struct Case {
    const char* option;
    const char* colorterm;
    ColorMode expected;
  };
  const Case cases[] = {
      {"", "truecolor", ColorMode::kTrueColor}, {"", "24bit", ColorMode::kTrueColor},
      {"", "", ColorMode::kXterm256},           {"", nullptr, ColorMode::kXterm256},
      {"", "yes", ColorMode::kXterm256},        {"256", "truecolor", ColorMode::kXterm256},
      {"truecolor", nullptr, ColorMode::kTrueColor},
  };
  for (const Case& c : cases) {
    ColorMode mode = c.expected == ColorMode::kTrueColor ? ColorMode::kXterm256 : ColorMode::kTrueColor;
    std::string error;
    ASSERT_TRUE(ChooseColorMode(c.option, c.colorterm, mode, error)) << c.option;
    EXPECT_EQ(mode, c.expected) << "option '" << c.option << "' COLORTERM " << (c.colorterm ? c.colorterm : "unset");
  }
  ColorMode mode{};
  std::string error;
  EXPECT_FALSE(ChooseColorMode("16", "truecolor", mode, error));
  EXPECT_NE(error.find("truecolor or 256"), std::string::npos);
}

TEST(TerminalColorsTest, NearestOfTheFixed256Colors) {
  struct Case {
    platform::Rgb rgb;
    int expected;  // index into xterm's palette
  };
  const Case cases[] = {
      {{0x00, 0x00, 0x00}, 16},   // black: the cube's corner, not the themeable colour 0
      {{0xFF, 0xFF, 0xFF}, 231},  // white
      {{0xAA, 0x00, 0x00}, 124},  // VGA red -> cube (175, 0, 0)
      {{0xAA, 0x55, 0x00}, 130},  // VGA brown -> (175, 95, 0)
      {{0x55, 0x55, 0xFF}, 63},   // bright blue -> (95, 95, 255)
      {{0x55, 0x55, 0x55}, 240},  // dark grey -> grey ramp 88
      {{0xAA, 0xAA, 0xAA}, 248},  // light grey -> grey ramp 168
  };
  for (const Case& c : cases) EXPECT_EQ(NearestXterm256(c.rgb), c.expected) << int(c.rgb.r) << "," << int(c.rgb.g) << "," << int(c.rgb.b);
  for (int v = 0; v < 64; ++v) EXPECT_GE(NearestXterm256(platform::PaletteValueToRgb(static_cast<std::uint8_t>(v))), 16);
}

TEST(TerminalColorsTest, AttributeNibblesGoThroughThePaletteRegisters) {
  std::uint8_t palette[16];
  std::copy(platform::kDefaultPalette, platform::kDefaultPalette + 16, palette);
  palette[1] = 0x26;  // the toolkit's remap of colour 1: bright red + green = orange
  const AttributeColors truecolor = MapPalette(palette, ColorMode::kTrueColor);
  EXPECT_EQ(truecolor.of[1], kRgbColor | 0xFFAA00);
  EXPECT_EQ(truecolor.of[6], kRgbColor | 0xAA5500) << "register 6 is brown (14h) by default";
  EXPECT_EQ(truecolor.of[15], kRgbColor | 0xFFFFFF);
  const AttributeColors indexed = MapPalette(palette, ColorMode::kXterm256);
  EXPECT_EQ(indexed.of[6], kIndexedColor | 130);
}

TEST(TerminalColorsTest, BlinkBitAndPointerOverlay) {
  char32_t glyphs[256];
  for (int i = 0; i < 256; ++i) glyphs[i] = U'a' + (i % 26);
  ScreenState screen;
  std::uint8_t* page = screen.cells;
  page[0] = 'a' - 'a', page[1] = 0x9E;           // row 1 col 1: bit 7, background 1, foreground 14
  page[2 * 81] = 2, page[2 * 81 + 1] = 0x1F;    // row 2 col 2: under the pointer
  AttributeColors colors;
  for (int i = 0; i < 16; ++i) colors.of[i] = kIndexedColor | static_cast<TerminalColor>(i);
  screen.pointer_column = 2, screen.pointer_row = 2;
  struct Case {
    bool blink, pointer;
    TerminalCell first, pointed;
  };
  const Case cases[] = {
      // blinking off: bit 7 selects background 8 + 1; the hidden pointer changes nothing
      {false, false, {U'a', kIndexedColor | 14, kIndexedColor | 9, false}, {U'c', kIndexedColor | 15, kIndexedColor | 1, false}},
      // blinking on: background 1 and the cell blinks; the pointer XORs 77h: 1Fh -> 68h
      {true, true, {U'a', kIndexedColor | 14, kIndexedColor | 1, true}, {U'c', kIndexedColor | 8, kIndexedColor | 6, false}},
  };
  for (const Case& c : cases) {
    screen.blink = c.blink;
    screen.pointer_visible = c.pointer;
    ScreenImage image;
    ComposeScreen(screen, glyphs, colors, image);
    EXPECT_TRUE(image.cells[0][0] == c.first) << "blink " << c.blink;
    EXPECT_TRUE(image.cells[1][1] == c.pointed) << "pointer " << c.pointer;
    EXPECT_TRUE(image.cells[1][2] == (TerminalCell{U'a', kIndexedColor | 0, kIndexedColor | 0, false}));
  }
}

// A frame recomposes only what changed: the result is the whole
// composition of the new capture, whichever of cells and pointer changed.
TEST(TerminalColors, ComposingTheChangesGivesTheWholeComposition) {
  char32_t glyphs[256];
  for (int i = 0; i < 256; ++i) glyphs[i] = U'A' + static_cast<char32_t>(i % 26);
  AttributeColors colors;
  for (int i = 0; i < 16; ++i) colors.of[i] = kIndexedColor | static_cast<TerminalColor>(i);
  ScreenState before;
  for (std::size_t i = 0; i < sizeof before.cells; i += 2) before.cells[i] = 3, before.cells[i + 1] = 0x17;
  before.pointer_visible = true;
  before.pointer_column = 10, before.pointer_row = 5;
  const struct {
    const char* what;
    void (*edit)(ScreenState&);
  } cases[] = {
      {"a character", [](ScreenState& s) { s.cells[platform::TextCellOffset(8, 4)] = 9; }},
      {"an attribute", [](ScreenState& s) { s.cells[platform::TextCellOffset(80, 25) + 1] = 0x4E; }},
      {"the pointer moved", [](ScreenState& s) { s.pointer_column = 11, s.pointer_row = 25; }},
      {"the pointer hidden", [](ScreenState& s) { s.pointer_visible = false; }},
      {"a cell under the pointer", [](ScreenState& s) { s.cells[platform::TextCellOffset(10, 5) + 1] = 0x70; }},
  };
  support::ForEachCase(cases, [&](const auto& c) {
    ScreenState after = before;
    c.edit(after);
    ScreenImage changed, whole;
    ComposeScreen(before, glyphs, colors, changed);
    ComposeScreenChanges(before, after, glyphs, colors, changed);
    ComposeScreen(after, glyphs, colors, whole);
    for (int r = 0; r < kScreenRows; ++r)
      for (int col = 0; col < kScreenColumns; ++col)
        ASSERT_TRUE(changed.cells[r][col] == whole.cells[r][col]) << "row " << r << " column " << col;
  });
}

}  // namespace
}  // namespace tabulon::host
