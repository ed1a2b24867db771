// The video BIOS and the CRT controller as the console relies on them.
#include <gtest/gtest.h>

#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/registers.h"
#include "platform/video.h"

namespace tabulon::platform {
namespace {

// Drives the adapter from outside, through INT 10h calls and CRT controller ports, and then checks
// the text cells in memory, the BIOS data area, the returned registers and the state behind
// Video(). Call issues the interrupt and hands back the registers as the service left them. CellAt
// and PokeCell work on text memory directly, so a test can plant or inspect a cell without using
// the service it checks. The fixture resets the machine before each test, but calls within one
// test build on each other, so their order matters.
RegisterRecord Call(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0, std::uint16_t dx = 0) {
  RegisterRecord regs;
  regs.AX = ax;
  regs.BX = bx;
  regs.CX = cx;
  regs.DX = dx;
  Interrupt(0x10, regs);
  return regs;
}

// TextCellOffset counts from 1, hence the added ones. The character is at the even address and the
// attribute above it, so 0x4F41 reads as 'A' in attribute 4Fh.
std::uint16_t CellAt(std::uint16_t segment, int column, int row) {  // 0-based
  const std::uint16_t offset = static_cast<std::uint16_t>(TextCellOffset(column + 1, row + 1));
  return Word(PeekByte(segment, offset + 1), PeekByte(segment, offset));
}

// Writes to the colour segment whatever the current mode is.
void PokeCell(int column, int row, std::uint16_t cell) {
  const std::uint16_t offset = static_cast<std::uint16_t>(TextCellOffset(column + 1, row + 1));
  PokeByte(kColorTextSegment, offset, Low(cell));
  PokeByte(kColorTextSegment, offset + 1, High(cell));
}

class VideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::uint8_t glyphs[kFontChars][kGlyphRows] = {};
    // Row 3 of each glyph holds its own character code, so one byte tells whether a standard glyph
    // is in place.
    for (int ch = 0; ch < kFontChars; ++ch) glyphs[ch][3] = static_cast<std::uint8_t>(ch);
    InstallStandardFont(glyphs);
    ResetMachine();
  }
};

TEST_F(VideoTest, ModeSetUndoesEveryAdapterChange) {
  PokeCell(5, 5, 0x4F41);
  // DH is the row and DL the column, both from 0: row 10, column 11.
  Call(0x0200, 0, 0, 0x0A0B);
  // BL picks the palette register and BH is its new value, so register 1 becomes 3Fh.
  Call(0x1000, 0x3F01);
  Call(0x1003, 0x0000);
  OutPort(0x3D4, 0x0A);
  // Bit 5 of the cursor start register switches the cursor off.
  OutPort(0x3D5, 0x20);
  RegisterRecord load;
  load.AX = 0x1110;
  // BH is the glyph height, 16 bytes, and BL the font block. The record is filled by hand because
  // Call cannot set ES.
  load.BX = 0x1000;
  load.CX = 1;
  load.DX = 0x41;
  load.ES = kTransferSegment;
  Interrupt(0x10, load);

  Call(0x0003);

  EXPECT_EQ(CellAt(kColorTextSegment, 5, 5), 0x0720);
  EXPECT_EQ(Video().cursor_column, 0);
  EXPECT_EQ(Video().cursor_row, 0);
  EXPECT_EQ(Video().palette[1], kDefaultPalette[1]);
  EXPECT_TRUE(Video().blink);
  EXPECT_EQ(Video().font[0x41][3], 0x41);
  const CursorShape cursor = HardwareCursor();
  EXPECT_TRUE(cursor.visible);
  EXPECT_EQ(cursor.first_line, 0x0D);
  EXPECT_EQ(cursor.last_line, 0x0E);
  EXPECT_EQ(PeekByte(kBiosDataSegment, kBdaVideoMode), 3);
}

TEST_F(VideoTest, ModeSetsServedAndRefused) {
  struct Case {
    std::uint8_t requested, mode_after, columns;
  };
  // The order of the rows matters: a refused mode is expected to leave the one set by the row
  // before it.
  static constexpr Case kCases[] = {
      // requested  mode after  columns
      {0x00, 0x00, 40},
      {0x02, 0x02, 80},
      {0x07, 0x07, 80},
      {0x13, 0x07, 80},  // graphics mode: refused, mode 7 stays
      {0x03, 0x03, 80},
      {0x04, 0x03, 80},
  };
  Call(0x0002);
  for (const Case& c : kCases) {
    Call(c.requested);
    const RegisterRecord mode = Call(0x0F00);
    // The casts make a mismatch print numbers; a std::uint8_t would print as a character.
    EXPECT_EQ(int(Low(mode.AX)), c.mode_after) << int(c.requested);
    EXPECT_EQ(int(High(mode.AX)), c.columns) << int(c.requested);
    EXPECT_EQ(int(PeekByte(kBiosDataSegment, kBdaVideoMode)), c.mode_after) << int(c.requested);
  }
}

TEST_F(VideoTest, MonochromeModeClearsItsOwnSegment) {
  PokeCell(0, 0, 0x1F41);
  Call(0x0007);
  // The far corner shows that the clear reached the end of the page.
  EXPECT_EQ(CellAt(kMonoTextSegment, 79, 24), 0x0720);
  EXPECT_EQ(CellAt(kColorTextSegment, 0, 0), 0x1F41);
}

TEST_F(VideoTest, FontInformationGivesTheLastRow) {
  const RegisterRecord info = Call(0x1130, 0x0000, 0, 0x1200);
  EXPECT_EQ(Low(info.DX), 24);
  EXPECT_EQ(info.CX, 16);
}

TEST_F(VideoTest, CursorMoveReadAndAttribute) {
  PokeCell(7, 3, 0x5E2A);
  Call(0x0200, 0, 0, 0x0307);
  EXPECT_EQ(Call(0x0300).DX, 0x0307);
  // Function 08h returns the attribute in AH and the character in AL, the same layout as a cell.
  EXPECT_EQ(Call(0x0800).AX, 0x5E2A);
  EXPECT_EQ(CellAt(kColorTextSegment, 7, 3), 0x5E2A) << "a cursor move writes nothing";
  Call(0x0200, 0, 0, 0x3000);  // row 48: off the page
  EXPECT_EQ(Call(0x0800).AX, 0);
}

TEST_F(VideoTest, ScrollUp) {
  // Each row starts with its own letter, 'A' to 'Y', so a moved row can be recognised.
  for (int row = 0; row < 25; ++row) PokeCell(0, row, static_cast<std::uint16_t>(0x0700 | ('A' + row)));
  // AL is the number of lines, BH the fill attribute, CX the top left and DX the bottom right
  // corner (row, column). 184Fh is row 24, column 79, so 'B' moves to row 0 and 'Y' to row 23.
  Call(0x0601, 0x1E00, 0x0000, 0x184F);
  EXPECT_EQ(CellAt(kColorTextSegment, 0, 0), 0x0742);
  EXPECT_EQ(CellAt(kColorTextSegment, 0, 23), 0x0759);
  EXPECT_EQ(CellAt(kColorTextSegment, 0, 24), 0x1E20);

  Call(0x0600, 0x4F00, 0x0203, 0x0405);  // AL 0: clear the window rows 2-4, columns 3-5
  EXPECT_EQ(CellAt(kColorTextSegment, 3, 2), 0x4F20);
  EXPECT_EQ(CellAt(kColorTextSegment, 5, 4), 0x4F20);
  // One column right of the window and, next, one row below it: both must keep their old contents.
  EXPECT_EQ(CellAt(kColorTextSegment, 6, 4), 0x0720);
  EXPECT_EQ(CellAt(kColorTextSegment, 3, 5), 0x0720);
}

TEST_F(VideoTest, ScrollWindowBeyondThePageIsClipped) {
  // The window starts at row 24 and claims to end at row 255, column 255; just the last row may
  // change.
  Call(0x0600, 0x7100, 0x1800, 0xFFFF);
  EXPECT_EQ(CellAt(kColorTextSegment, 79, 24), 0x7120);
  EXPECT_EQ(CellAt(kColorTextSegment, 79, 23), 0x0720);
}

TEST_F(VideoTest, TeletypeCountsBells) {
  Call(0x0E07);
  Call(0x0E07);
  Call(0x0E41);
  EXPECT_EQ(Video().bells, 2u);
}

// The character lands at the cursor in the cell's own attribute; the last
// column wraps, and a wrap on the last row scrolls the page with a blank row
// in 07h.
TEST_F(VideoTest, TeletypeWritesAtTheCursorInTheCellsAttribute) {
  PokeCell(78, 24, 0x1E00);
  // This marker in row 1 must turn up in row 0 once the page has scrolled.
  PokeCell(0, 1, 0x4F00);
  Call(0x0200, 0, 0, 0x184E);  // row 24, column 78
  Call(0x0E41);
  // 'B' fills column 79, and the wrap from there scrolls the page, so both letters are checked in
  // row 23.
  Call(0x0E42);
  EXPECT_EQ(CellAt(kColorTextSegment, 78, 23), 0x1E41) << "scrolled up one row";
  EXPECT_EQ(CellAt(kColorTextSegment, 79, 23), 0x0742);
  EXPECT_EQ(CellAt(kColorTextSegment, 0, 0), 0x4F00);
  EXPECT_EQ(CellAt(kColorTextSegment, 0, 24), 0x0720);
  EXPECT_EQ(Video().cursor_row, 24);
  EXPECT_EQ(Video().cursor_column, 0);
  Call(0x0E08);  // backspace stops at column 1
  // Column 0 receives the character, which shows that the backspace did not move to the row above.
  Call(0x0E43);
  EXPECT_EQ(CellAt(kColorTextSegment, 0, 24), 0x0743);
  EXPECT_EQ(Video().cursor_column, 1);
}

TEST_F(VideoTest, PaletteAndBlink) {
  Call(0x1000, 0x2606);
  Call(0x1000, 0xFF11);  // overscan register: not a palette register
  Call(0x1003, 0x0000);
  EXPECT_EQ(Video().palette[6], 0x26);
  EXPECT_FALSE(Video().blink);
  Call(0x1003, 0x0001);
  EXPECT_TRUE(Video().blink);
}

TEST_F(VideoTest, LoadCharacterBitmapsStopsAtCode255) {
  const std::uint8_t table[] = {0x11, 0x22, 0x33, 0x44};
  CopyToMemory(kTransferSegment, 0, table, sizeof table);
  RegisterRecord load;
  load.AX = 0x1110;
  load.BX = 0x0200;  // 2 bytes per character, block 0
  // Two characters from code 255 on: the second would be code 256, and its bytes 33h and 44h must
  // go nowhere.
  load.CX = 2;
  load.DX = 0xFF;
  load.ES = kTransferSegment;
  Interrupt(0x10, load);
  EXPECT_EQ(Video().font[0xFF][0], 0x11);
  EXPECT_EQ(Video().font[0xFF][1], 0x22);
  // The fixture's glyph has FFh in this row, so a zero proves that the load cleared it.
  EXPECT_EQ(Video().font[0xFF][3], 0) << "rows beyond the bitmap height are blank";
  EXPECT_EQ(Video().font[0x00][0], 0) << "code 256 does not wrap to 0";
}

TEST_F(VideoTest, AlternateSelectAnswersOnlyItsTwoFunctions) {
  EXPECT_EQ(Call(0x1200, 0x0032).AX, 0x1212);
  EXPECT_EQ(Call(0x1200, 0x0036).AX, 0x1212);
  // For another BL the register comes back unchanged; the value 12h in AL is the sign of a served
  // function.
  EXPECT_EQ(Call(0x1200, 0x0010).AX, 0x1200);
}

TEST_F(VideoTest, CrtcCursorRegisters) {
  OutPort(0x3D4, 0x0A);
  OutPort(0x3D5, 0x20);
  EXPECT_FALSE(HardwareCursor().visible);
  EXPECT_EQ(InPort(0x3D5), 0x20);
  OutPort(0x3D4, 0x0B);
  EXPECT_EQ(InPort(0x3D5), 0x0E) << "the end line keeps the mode's value";
  OutPort(0x3D4, 0x0A);
  // Bit 5 is clear here, so it is the order of the lines, 0Fh after 0Eh, that hides the cursor.
  OutPort(0x3D5, 0x0F);
  EXPECT_FALSE(HardwareCursor().visible) << "a first line below the last shows nothing";
}

}  // namespace
}  // namespace tabulon::platform
