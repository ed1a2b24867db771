// The renderer against the VGA text-mode rules, on machine states set up
// through video memory, the video BIOS, the CRT controller and the mouse driver.
#include <vector>

#include "platform/memory.h"
#include "platform/mouse.h"
#include "tests/host/vga_test_fixture.h"
#include "tests/support/cases.h"

namespace tabulon::host::testing {
namespace {

// The four glyphs the program loads: the toolkit's dot and cross from 0xFA,
// the calculator's radical sign and raised 2 from 0xFD.
const std::vector<std::uint8_t> kToolkitGlyphs = {
    0x00, 0x00, 0x00, 0x00, 0x00, 0x18, 0x3C, 0x3C, 0x18, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // FA
    0x00, 0x00, 0xC3, 0x66, 0x66, 0x3C, 0x18, 0x18, 0x3C, 0x66, 0x66, 0xC3, 0x00, 0x00, 0x00, 0x00,  // FB
};
const std::vector<std::uint8_t> kCalculatorGlyphs = {
    0x00, 0x0F, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0xEC, 0x6C, 0x6C, 0x3C, 0x1C, 0x00, 0x00, 0x00, 0x00,  // FD
    0x78, 0xCC, 0x18, 0x30, 0x60, 0xFC, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // FE
};

const std::uint8_t* GlyphIn(const std::vector<std::uint8_t>& table, int index) {
  return table.data() + index * platform::kGlyphRows;
}

TEST_F(VgaScreen, LoadedGlyphsShowExactlyTheirBitmaps) {
  LoadGlyphs(0xFA, kToolkitGlyphs);
  LoadGlyphs(0xFD, kCalculatorGlyphs);
  const std::uint8_t codes[] = {0xFA, 0xFB, 0xFD, 0xFE};
  for (int i = 0; i < 4; ++i) PutCell(10 + i, 5, codes[i], 0x1E);  // yellow on blue
  Render();
  for (int i = 0; i < 4; ++i) {
    const auto& table = i < 2 ? kToolkitGlyphs : kCalculatorGlyphs;
    const auto& glyph = *reinterpret_cast<const Glyph*>(GlyphIn(table, i % 2));
    ExpectGlyph(10 + i, 5, glyph, kYellow, kBlue, false);
  }
}

TEST_F(VgaScreen, ColoursGoThroughThePaletteRegisters) {
  // A full-block glyph shows the foreground, a blank one the background.
  LoadGlyphs(0x01, std::vector<std::uint8_t>(16, 0xFF));
  LoadGlyphs(0x02, std::vector<std::uint8_t>(16, 0x00));
  SetPaletteRegister(1, 0x26);  // remapped: red + green primaries, red secondary
  SetPaletteRegister(3, 0x19);  // remapped: blue primary, blue + green secondaries
  struct Case {
    std::uint8_t ch, attribute;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {0x01, 0x01, 0xFFAA00},  // foreground 1 through register 1
      {0x02, 0x30, 0x0055FF},  // background 3 through register 3
      {0x01, 0x06, kBrown},    // register 6 keeps the mode's brown (14h)
      {0x01, 0x08, kDarkGrey}, // register 8: 38h
      {0x02, 0x70, kLightGrey},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) PutCell(1 + static_cast<int>(i), 1, cases[i].ch, cases[i].attribute);
  Render();
  for (std::size_t i = 0; i < std::size(cases); ++i)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(At(1 + static_cast<int>(i), 1, x, 7), cases[i].expected) << "case " << i;
}

TEST_F(VgaScreen, BitSevenBrightensTheBackgroundWithBlinkingOff) {
  const std::uint8_t bar[16] = {0, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0};
  LoadGlyphs('-', std::vector<std::uint8_t>(bar, bar + 16));
  PutCell(3, 3, '-', 0xF0);
  SetBlink(false);
  for (const bool shown : {true, false}) {
    Render(BlinkPhase{shown, true});
    ExpectGlyph(3, 3, bar, kBlack, kWhite, false);  // never blinks
  }
}

TEST_F(VgaScreen, BitSevenBlinksTheCharacterWithBlinkingOn) {
  const std::uint8_t bar[16] = {0, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0};
  const std::uint8_t blank[16] = {};
  LoadGlyphs('-', std::vector<std::uint8_t>(bar, bar + 16));
  PutCell(3, 3, '-', 0xF0);  // blinking black on light grey
  PutCell(4, 3, '-', 0x70);  // the same, not blinking
  Render(BlinkPhase{true, true});
  ExpectGlyph(3, 3, bar, kBlack, kLightGrey, false);
  Render(BlinkPhase{false, true});
  ExpectGlyph(3, 3, blank, kBlack, kLightGrey, false);
  ExpectGlyph(4, 3, bar, kBlack, kLightGrey, false);
}

TEST_F(VgaScreen, NinthColumnRepeatsTheEighthOnlyForLineGraphics) {
  struct Case {
    std::uint8_t ch;
    bool line_graphics;
  };
  const Case cases[] = {{0xBF, false}, {0xC0, true}, {0xC4, true}, {0xDF, true}, {0xE0, false}, {'H', false}};
  // A glyph with its eighth column set on some lines only.
  const std::uint8_t glyph[16] = {0x01, 0x00, 0xFF, 0x80, 0x01, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0x03};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    LoadGlyphs(cases[i].ch, std::vector<std::uint8_t>(glyph, glyph + 16));
    PutCell(20 + static_cast<int>(i), 10, cases[i].ch, 0x07);
  }
  Render();
  for (std::size_t i = 0; i < std::size(cases); ++i)
    ExpectGlyph(20 + static_cast<int>(i), 10, glyph, kLightGrey, kBlack, cases[i].line_graphics);
}

TEST_F(VgaScreen, PointerShowsItsCellWithAttributeXor77) {
  const std::uint8_t bar[16] = {0, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0};
  LoadGlyphs('-', std::vector<std::uint8_t>(bar, bar + 16));
  PutCell(41, 13, '-', 0x1E);  // the pointer starts at the centre cell
  platform::OutPort(0x3D4, 0x0A);
  platform::OutPort(0x3D5, 0x20);  // no cursor over the top-left cell
  platform::RegisterRecord regs;
  regs.AX = 0;
  platform::Interrupt(0x33, regs);
  Render();
  ExpectGlyph(41, 13, bar, kYellow, kBlue, false);  // reset hides the pointer
  regs.AX = 1;
  platform::Interrupt(0x33, regs);
  Render();
  ExpectGlyph(41, 13, bar, kBrightBlue, kBrown, false);  // 1Eh ^ 77h = 69h
  EXPECT_EQ(platform::ColorTextPage()[platform::TextCellOffset(41, 13) + 1], 0x1E) << "video memory keeps the attribute";
  platform::MoveMouseTo(0, 0);
  Render();
  ExpectGlyph(41, 13, bar, kYellow, kBlue, false);
  const std::uint8_t blank[16] = {};
  ExpectGlyph(1, 1, blank, kBlack, kLightGrey, false);  // 07h ^ 77h = 70h
}

TEST_F(VgaScreen, HardwareCursorCoversTheScanLinesOfItsRegisters) {
  struct Case {
    std::uint8_t start, end;
    int first, last;  // lines shown; first > last: none
  };
  const Case cases[] = {
      {0x0D, 0x0E, 13, 14},  // the underline the input line shows
      {0x00, 0x0F, 0, 15},   // a full block
      {0x0E, 0x1F, 14, 15},  // an end beyond the cell stops at its last line
      {0x2D, 0x0E, 1, 0},    // bit 5: off
      {0x0E, 0x0D, 1, 0},    // start below end: no cursor
  };
  const std::uint8_t blank[16] = {};
  LoadGlyphs('x', std::vector<std::uint8_t>(blank, blank + 16));
  PutCell(7, 4, 'x', 0x1E);
  PutCell(8, 4, 0xC4, 0x1E);
  Video(0x0200, 0, 0, 0x0306);  // row 4, column 7 (0-based 3, 6)
  for (const Case& c : cases) {
    platform::OutPort(0x3D4, 0x0A);
    platform::OutPort(0x3D5, c.start);
    platform::OutPort(0x3D4, 0x0B);
    platform::OutPort(0x3D5, c.end);
    Glyph expected = {};
    for (int line = c.first; line <= c.last; ++line) expected[line] = 0xFF;
    Render(BlinkPhase{true, true});
    ExpectGlyph(7, 4, expected, kYellow, kBlue, false);
    Render(BlinkPhase{true, false});
    ExpectGlyph(7, 4, blank, kYellow, kBlue, false);
  }
}

TEST_F(VgaScreen, BlinkPhasesFollowTheFrameCounter) {
  struct Case {
    std::uint64_t frame;
    bool characters, cursor;
    std::uint64_t next_change;
  };
  const Case cases[] = {
      {0, true, true, 8},    {7, true, true, 8},    {8, true, false, 16}, {15, true, false, 16},
      {16, false, true, 24}, {31, false, false, 32}, {32, true, true, 40},
  };
  for (const Case& c : cases) {
    const BlinkPhase phase = BlinkPhaseAt(c.frame);
    EXPECT_EQ(phase.characters_shown, c.characters) << "frame " << c.frame;
    EXPECT_EQ(phase.cursor_shown, c.cursor) << "frame " << c.frame;
    EXPECT_EQ(NextBlinkChange(c.frame), c.next_change) << "frame " << c.frame;
  }
}

TEST_F(VgaScreen, BlinkTimerOnlyWhileSomethingBlinks) {
  struct Case {
    bool cursor_shown, blink;
    std::uint8_t attribute;
    bool expected;
  };
  const Case cases[] = {
      {false, true, 0x70, false}, {false, true, 0x87, true}, {false, false, 0x87, false},
      {true, false, 0x07, true},
  };
  for (const Case& c : cases) {
    platform::ResetMachine();
    platform::OutPort(0x3D4, 0x0A);
    platform::OutPort(0x3D5, c.cursor_shown ? 0x0D : 0x20);
    SetBlink(c.blink);
    PutCell(80, 25, 'A', c.attribute);
    CaptureScreen(state_);
    EXPECT_EQ(NeedsBlinkTimer(state_), c.expected) << "cursor " << c.cursor_shown << " blink " << c.blink
                                                   << " attribute " << int{c.attribute};
  }
}

// Drawing only the rows ChangedRows names over the old picture gives the
// same picture as drawing everything anew.
TEST_F(VgaScreen, ChangedRowsRedrawToTheFullPicture) {
  struct Change {
    const char* what;
    void (*apply)();
    std::uint32_t rows;
  };
  const Change changes[] = {
      {"a cell on row 7", [] { PutCell(5, 7, '#', 0x2F); }, 1u << 6},
      {"the pointer from row 13 to 21", [] { platform::MoveMouseTo(8, 8 * 20); }, (1u << 12) | (1u << 20)},
      {"the cursor from row 1 to 17", [] { Video(0x0200, 0, 0, 0x1000); }, (1u << 0) | (1u << 16)},
      {"a palette register", [] { SetPaletteRegister(1, 0x3F); }, kAllRows},
      {"a glyph", [] { LoadGlyphs('#', std::vector<std::uint8_t>(16, 0x81)); }, kAllRows},
  };
  support::ForEachCase(changes, [&](const auto& change) {
    platform::ResetMachine();
    LoadGlyphs('#', std::vector<std::uint8_t>(16, 0x5A));
    for (int column = 1; column <= 80; ++column) PutCell(column, 2, '#', 0x1E);
    platform::RegisterRecord show;
    show.AX = 1;
    platform::Interrupt(0x33, show);
    Render();
    const ScreenState before = state_;
    std::vector<std::uint32_t> partial = pixels_;
    change.apply();
    Render();
    const std::uint32_t rows = ChangedRows(before, state_);
    EXPECT_EQ(rows, change.rows);
    RenderScreen(state_, BlinkPhase{}, partial.data(), kScreenWidth, rows);
    EXPECT_TRUE(partial == pixels_);
    EXPECT_FALSE(before == state_);
  });
}

// Redrawing only the blinking rows in the other phase gives the whole
// picture of that phase.
TEST_F(VgaScreen, BlinkingRowsRedrawToTheOtherPhase) {
  LoadGlyphs('#', std::vector<std::uint8_t>(16, 0x5A));
  PutCell(7, 3, '#', 0x8E);    // blinking
  PutCell(70, 10, '#', 0x9F);  // blinking
  PutCell(8, 12, '#', 0x0E);   // steady
  Video(0x0200, 0, 0, 0x1304);  // the cursor (shown by the mode set) on row 20
  CaptureScreen(state_);
  EXPECT_EQ(BlinkingRows(state_), (1u << 2) | (1u << 9) | (1u << 19));
  const BlinkPhase phases[] = {{true, true}, {false, false}, {true, false}, {false, true}};
  for (const BlinkPhase from : phases)
    for (const BlinkPhase to : phases) {
      Render(from);
      std::vector<std::uint32_t> partial = pixels_;
      RenderScreen(state_, to, partial.data(), kScreenWidth, BlinkingRows(state_));
      Render(to);
      EXPECT_TRUE(partial == pixels_) << from.characters_shown << from.cursor_shown << " to " << to.characters_shown
                                      << to.cursor_shown;
    }
  SetBlink(false);
  CaptureScreen(state_);
  EXPECT_EQ(BlinkingRows(state_), 1u << 19) << "only the cursor once bit 7 brightens";
}

}  // namespace
}  // namespace tabulon::host::testing
