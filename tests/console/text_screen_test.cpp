// Writing through the output window, the attribute setters, the cursor move
// and the console's line output.
#include <cstring>
#include <string>
#include <vector>

#include "platform/memory.h"
#include "platform/video.h"
#include "tests/console/console_fixture.h"

namespace tabulon {
namespace {

using TextScreenTest = ConsoleTest;

// A character expected at an absolute screen cell, counted from 1, not relative to the window.
struct Placed {
  int column, row;
  char ch;
};

// The bounds and the end position are absolute screen coordinates, while x and y count from the
// window's top left corner: with left 10, x 3 means column 12.
struct WriteCase {
  const char* name;
  std::uint8_t left, top, right, bottom;  // SetWindowBounds
  std::uint8_t x, y;                      // then GotoXY
  const char* text;
  std::uint8_t end_column, end_row;
  std::vector<Placed> cells;
};

// The position is checked against the window only after a character is written, so the first one
// may land outside it. With left 10 and x 40, X goes to column 49 and Y to column 10 of the next
// row. Coordinates are bytes: 10 + 250 - 1 = 259 becomes column 3, and the next character starts
// at the left edge. Past the bottom row nothing scrolls; the text goes on at the left of that same
// row.
TEST_F(TextScreenTest, WritesWrapAndFoldInsideTheWindow) {
  const WriteCase kCases[] = {
      {"five characters wrap to the next row", 10, 5, 12, 6, 1, 1, "ABCDE", 12, 6,
       {{10, 5, 'A'}, {12, 5, 'C'}, {10, 6, 'D'}, {11, 6, 'E'}}},
      {"eight characters overwrite the bottom row", 10, 5, 12, 6, 1, 1, "ABCDEFGH", 12, 6,
       {{12, 5, 'C'}, {10, 6, 'G'}, {11, 6, 'H'}, {12, 6, 'F'}}},
      {"the bottom-right cell sends the position to the bottom-left", 10, 5, 12, 6, 3, 2, "Z", 10, 6,
       {{12, 6, 'Z'}}},
      {"the first character lands outside the window", 10, 5, 40, 9, 40, 2, "XY", 11, 7,
       {{49, 6, 'X'}, {10, 7, 'Y'}}},
      {"a column past 255 wraps to the left of the window", 10, 5, 40, 9, 250, 1, "XY", 11, 5,
       {{3, 5, 'X'}, {10, 5, 'Y'}}},
      {"a row past 255 wraps to 0 and comes back to the top", 1, 1, 80, 255, 80, 255, "AB", 2, 1,
       {}},
  };
  for (const WriteCase& c : kCases) {
    // Each case needs a fresh screen and state, or characters left by the case before could
    // satisfy its checks.
    SetUp();
    SetWindowBounds(c.left, c.top, c.right, c.bottom);
    GotoXY(c.x, c.y);
    WriteText(c.text);
    EXPECT_EQ(TextScreen().position.Column, c.end_column) << c.name;
    EXPECT_EQ(TextScreen().position.Row, c.end_row) << c.name;
    for (const Placed& p : c.cells) EXPECT_EQ(CharAt(p.column, p.row), p.ch) << c.name << " at " << p.column << "," << p.row;
  }
}

TEST_F(TextScreenTest, CellsOffThePageAreSkipped) {
  // All of the emulated memory is compared, because an unchecked cell would hit a valid address
  // elsewhere: column 81 of row 1 has the same offset as column 1 of row 2.
  std::vector<std::uint8_t> memory_before(platform::MemoryBytes(), platform::MemoryBytes() + platform::kMemoryBytes);
  const int kOffPage[][2] = {{0, 1}, {81, 1}, {1, 0}, {1, 26}, {-1, -1}, {300, 300}, {80, 26}};
  for (const auto& cell : kOffPage) {
    StoreCell(cell[0], cell[1], 0x4141);
    EXPECT_EQ(LoadCell(cell[0], cell[1]), 0) << cell[0] << "," << cell[1];
  }
  EXPECT_EQ(0, std::memcmp(memory_before.data(), platform::MemoryBytes(), platform::kMemoryBytes));
  StoreCell(80, 25, 0x1E41);
  // Cell (80,25) starts at byte 2 * (24 * 80 + 79) = 3998, with the character first and the
  // attribute after it.
  EXPECT_EQ(platform::ColorTextPage()[3998], 0x41);
  EXPECT_EQ(platform::ColorTextPage()[3999], 0x1E);
}

TEST_F(TextScreenTest, WriteTextStopsAt255Characters) {
  SetWindowBounds(1, 1, 80, 25);
  WriteText(std::string(300, 'x'));
  // 255 = 3 * 80 + 15, so the last character written is at column 15 of row 4.
  EXPECT_EQ(CharAt(15, 4), 'x');   // character 255
  EXPECT_EQ(CharAt(16, 4), ' ');   // 256 not written
  EXPECT_EQ(TextScreen().position.Column, 16);
}

TEST_F(TextScreenTest, WriteRepeated) {
  SetWindowBounds(5, 5, 6, 6);
  WriteRepeated('*', 0);
  EXPECT_EQ(TextScreen().position.Column, 5);
  EXPECT_EQ(CharAt(5, 5), ' ');
  // Three characters in a window two columns wide fill row 5 and the first cell of row 6, which
  // leaves the position at column 6.
  WriteRepeated('*', 3);
  EXPECT_EQ(CharAt(6, 5), '*');
  EXPECT_EQ(CharAt(5, 6), '*');
  EXPECT_EQ(CharAt(6, 6), ' ');
  EXPECT_EQ(TextScreen().position.Column, 6);
}

TEST_F(TextScreenTest, ClearWindowFillsWithFFAndKeepsThePosition) {
  SetForeground(14);
  SetBackground(1);
  SetWindowBounds(3, 2, 5, 4);
  GotoXY(2, 2);
  ClearWindow();
  // Attribute 1Eh is background 1 in the high half and foreground 14 in the low half. The cells
  // just right of and below the window must keep the blank 0720h.
  EXPECT_EQ(LoadCell(3, 2), 0x1EFF);
  EXPECT_EQ(LoadCell(5, 4), 0x1EFF);
  EXPECT_EQ(LoadCell(6, 4), 0x0720);
  EXPECT_EQ(LoadCell(3, 5), 0x0720);
  WriteText("Q");
  EXPECT_EQ(CharAt(4, 3), 'Q');
}

TEST_F(TextScreenTest, ClearWindowBoundsOfTheByteRangeEndAndStayOnThePage) {
  // 255 is the largest byte value, so a byte counter stepping past it returns to 0 and would never
  // exceed the bound. Cells beyond the page are skipped while the loops run.
  SetWindowBounds(1, 1, 255, 255);
  ClearWindow();
  EXPECT_EQ(LoadCell(80, 25), 0x07FF);
  SetWindowBounds(10, 10, 9, 12);
  // The changed foreground makes a wrong clear visible: it would leave 04FFh where the first clear
  // left 07FFh.
  SetForeground(4);
  ClearWindow();
  EXPECT_EQ(LoadCell(10, 10), 0x07FF) << "left beyond right clears nothing";
}

TEST_F(TextScreenTest, AttributeArithmetic) {
  struct Case {
    std::uint8_t start, foreground, background, expected;
  };
  static constexpr Case kCases[] = {
      // start  fg    bg  expected
      {0x07, 31, 11, 0xBF},    // 16 + 15: white on bright cyan
      {0xBF, 7, 0, 0x07},      // bit 7 cleared by a foreground below 16
      {0x00, 0xF5, 2, 0xA5},   // any high bit counts as 16 or more
      {0x4E, 2, 0x0C, 0x42},   // background 12 keeps only bits 0-2
  };
  // SetForeground replaces bits 0-3 and bit 7, and SetBackground replaces only bits 4-6. From 07h,
  // foreground 31 gives 8Fh, then background 11, cut to 3, gives BFh.
  for (const Case& c : kCases) {
    TextScreen().CurrentAttribute = c.start;
    SetForeground(c.foreground);
    SetBackground(c.background);
    EXPECT_EQ(CurrentAttribute(), c.expected) << int(c.foreground) << "," << int(c.background);
  }
  TextScreen().CurrentAttribute = 0xF1;
  SetForeground(3);
  EXPECT_EQ(CurrentAttribute(), 0x73) << "the foreground keeps bits 4-6";
  TextScreen().CurrentAttribute = 0x8F;
  SetBackground(9);
  EXPECT_EQ(CurrentAttribute(), 0x9F) << "the background keeps the foreground and bit 7";
}

TEST_F(TextScreenTest, GotoXYMovesThePositionAndTheHardwareCursor) {
  SetWindowBounds(10, 5, 40, 9);
  GotoXY(3, 2);
  EXPECT_EQ(TextScreen().position.Column, 12);
  EXPECT_EQ(TextScreen().position.Row, 6);
  EXPECT_EQ(CurrentRow(), 6);
  // The hardware cursor counts from 0 and the position from 1, so column 12 of row 6 is cursor 11,
  // 5.
  EXPECT_EQ(platform::Video().cursor_column, 11);
  EXPECT_EQ(platform::Video().cursor_row, 5);

  GotoXY(72, 1);  // column 81: off the page
  EXPECT_EQ(TextScreen().position.Column, 81);
  EXPECT_EQ(platform::Video().cursor_column, 11) << "the cursor stays where it was";
}

TEST_F(TextScreenTest, SetWindowBoundsSetsThePositionButNotTheCursor) {
  SetWindowBounds(10, 5, 12, 6);
  // WriteText moves only the write position, so the cursor is still at the 0, 0 of the reset when
  // the window changes.
  WriteText("ABCD");
  SetWindowBounds(1, 1, 80, 25);
  EXPECT_EQ(TextScreen().position.Column, 1);
  EXPECT_EQ(TextScreen().position.Row, 1);
  EXPECT_EQ(TextScreen().window.Right, 80);
  EXPECT_EQ(platform::Video().cursor_column, 0);
  EXPECT_EQ(platform::Video().cursor_row, 0);
}

// The line output writes at the hardware cursor, not at WritePosition.
TEST_F(TextScreenTest, ConsoleLineOutput) {
  TextScreen().CurrentAttribute = 0x1F;
  GotoXY(5, 3);
  // The backspace only steps back from column 7 to 6, and c then overwrites b. The number follows
  // at columns 7 to 10, and the line end takes x to column 1 of row 4.
  ConsoleWrite("ab\bc");
  ConsoleWriteLine(-205L);
  ConsoleWrite("x");
  EXPECT_EQ(LoadCell(5, 3), 0x1F61);
  EXPECT_EQ(CharAt(6, 3), 'c');
  EXPECT_EQ(CharAt(7, 3), '-');
  EXPECT_EQ(CharAt(10, 3), '5');
  EXPECT_EQ(CharAt(1, 4), 'x');
  EXPECT_EQ(platform::Video().cursor_column, 1);
  EXPECT_EQ(platform::Video().cursor_row, 3);
}

TEST_F(TextScreenTest, ConsoleOutputWrapsAtColumn80AndScrollsOnRow25) {
  StoreCell(1, 2, 0x0731);
  GotoXY(79, 25);
  TextScreen().CurrentAttribute = 0x4E;
  // A and B fill columns 79 and 80 of row 25. The wrap then scrolls the page, which takes them to
  // row 24, and C lands at the start of the new bottom row.
  ConsoleWrite("ABC");
  EXPECT_EQ(CharAt(1, 1), '1') << "row 2 moved up";
  EXPECT_EQ(CharAt(79, 24), 'A');
  EXPECT_EQ(CharAt(80, 24), 'B');
  EXPECT_EQ(LoadCell(1, 25), 0x4E43);
  EXPECT_EQ(LoadCell(2, 25), 0x4E20) << "new bottom row blank in the current attribute";
  ConsoleWriteLine();
  EXPECT_EQ(CharAt(1, 24), 'C');
  EXPECT_EQ(platform::Video().cursor_row, 24);
  EXPECT_EQ(platform::Video().cursor_column, 0);
}

TEST_F(TextScreenTest, ConsoleBellRingsAndBackspaceStopsAtColumn1) {
  ConsoleWrite("\a\b\bz");
  EXPECT_EQ(platform::Video().bells, 1u);
  EXPECT_EQ(CharAt(1, 1), 'z');
  EXPECT_EQ(platform::Video().cursor_column, 1);
}

}  // namespace
}  // namespace tabulon
