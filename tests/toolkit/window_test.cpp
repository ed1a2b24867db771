// Windows: creation, the drag by the title row and disposal.
#include "platform/memory.h"
#include "tests/support/cases.h"
#include "tests/toolkit/toolkit_fixture.h"

namespace tabulon::testing {
namespace {

class WindowTest : public ToolkitTest {
 protected:
  // Presses the title at (column, row), moves through `path` and releases.
  static void Drag(int column, int row, std::initializer_list<std::pair<int, int>> path) {
    // The press is applied at once, because DragWindow expects the button to be down already. The
    // moves and the release are only queued: DragWindow blocks and takes them as it polls, so the
    // release must be posted before the call or the drag would not end by itself.
    PressAt(column, row);
    for (const auto& [c, r] : path) MoveTo(c, r);
    Release();
    DragWindow();
  }
};

// At most width - 1 characters are kept: nine for width 10. Width 0 must give an empty title, not
// a length that wraps round below zero.
TEST_F(WindowTest, CreationCutsTheTitleToTheWidth) {
  const struct {
    int width;
    const char* title;
    const char* kept;
  } cases[] = {
      {10, "abcdefghij", "abcdefghi"},
      {10, "abcdefghijkl", "abcdefghi"},
      {10, "abcdefghi", "abcdefghi"},
      {45, "Tabulon", "Tabulon"},
      {0, "Tabulon", ""},
  };
  for (const auto& c : cases) {
    CreateWindow(1, 1, static_cast<std::uint8_t>(c.width), 3, 1, c.title);
    EXPECT_EQ(Window(CurrentTables().windows.count).text, c.kept) << c.title << " in " << c.width;
    DisposeWindows();
  }
}

// A window covers x..x + width and y..y + height, both ends included: width 45 and height 20 at
// (1, 1) reach column 46 and row 21.
TEST_F(WindowTest, CreationDrawsOverTheScreenAndKeepsItColumnByColumn) {
  FillPattern();
  const std::vector<std::uint8_t> before = Screen();
  CreateWindow(1, 1, 45, 20, 1, "Tabulon");
  EXPECT_EQ(TextAt(1, 1, 7), "Tabulon");
  EXPECT_EQ(AttrAt(1, 1), 0xBF);
  EXPECT_EQ(LoadCell(46, 1), 0xBFFF) << "the title row is cleared with 0xFF";
  EXPECT_EQ(LoadCell(1, 2), 0x70FF);
  EXPECT_EQ(LoadCell(46, 21), 0x70FF);
  EXPECT_EQ(LoadCell(47, 21), PatternCell(47, 21));
  EXPECT_EQ(LoadCell(46, 22), PatternCell(46, 22));
  const WindowSnapshot& snapshot = WindowSnapshotOf(1);
  // The snapshot holds the whole screen, not just the covered part: column 47 lies outside the
  // window. Cells run down each column, so with 25 rows (47, 3) is at 46 * 25 + 2 = 1152.
  EXPECT_EQ(snapshot.cells[(47 - 1) * platform::kScreenRows + (3 - 1)], PatternCell(47, 3));
  EXPECT_EQ(snapshot.cells[(1 - 1) * platform::kScreenRows + (25 - 1)], PatternCell(1, 25));
  EXPECT_EQ(ScreenSaveStack().SnapshotCount, 1);
  PopScreen();
  EXPECT_EQ(Screen(), before);
}

TEST_F(WindowTest, DragMovesTheImageRestoresUncoveredCellsAndShiftsTheLayer) {
  FillPattern();
  CreateWindow(10, 5, 20, 8, 1, "Title");
  CreateLabel(12, 7, "inside");
  CreateLabel(60, 20, "outside");
  StoreCell(40, 6, kMarker);  // changed after the window was created, never covered
  std::vector<std::uint16_t> image;
  // The window's 21 columns of 9 rows, stored column by column; the lookup below relies on this
  // order.
  for (int c = 10; c <= 30; ++c)
    for (int r = 5; r <= 13; ++r) image.push_back(LoadCell(c, r));
  const std::vector<std::uint8_t> before = Screen();

  Drag(15, 5, {{25, 5}, {25, 9}});  // grab offset 5

  EXPECT_EQ(Window(1).x, 20);
  EXPECT_EQ(Window(1).y, 9);
  for (int c = 1; c <= platform::kScreenColumns; ++c) {
    for (int r = 1; r <= platform::kScreenRows; ++r) {
      std::uint16_t expected;
      // The window's final place. The cell (21, 10) shows image entry 1 * 9 + 1 = 10.
      if (c >= 20 && c <= 40 && r >= 9 && r <= 17) {
        expected = image[(c - 20) * 9 + (r - 9)];
      } else if (c >= 10 && c <= 40 && r >= 5 && r <= 13) {
        // The stop at (20, 5) spans columns 20..40 and rows 5..13, which takes in the marker at
        // (40, 6); the pattern comes back there, not the marker.
        expected = PatternCell(c, r);  // uncovered by one of the steps: the screen at creation
      } else {
        const std::size_t at = platform::TextCellOffset(c, r);
        expected = static_cast<std::uint16_t>(before[at] | before[at + 1] << 8);
      }
      ASSERT_EQ(LoadCell(c, r), expected) << "column " << c << " row " << r;
    }
  }
  // The layer shifts by the window's own move, +10 columns and +4 rows: 12 becomes 22 and 7
  // becomes 11.
  EXPECT_EQ(Label(1).x, 22);
  EXPECT_EQ(Label(1).y, 11);
  EXPECT_EQ(Label(2).x, 70) << "widgets outside the window shift with it";
  EXPECT_EQ(Label(2).y, 24);
  EXPECT_EQ(TextAt(60, 20, 7), "outside") << "while their cells stay";
}

TEST_F(WindowTest, AJumpWiderThanTheWindowRestoresTheCellsBetween) {
  FillPattern();
  CreateWindow(10, 5, 10, 3, 1, "W");
  StoreCell(35, 6, kMarker);
  // The window goes from columns 10..20 straight to 50..60. Column 35 lies in neither place, yet
  // its marker is replaced from the snapshot.
  Drag(10, 5, {{50, 5}});
  EXPECT_EQ(Window(1).x, 50);
  EXPECT_EQ(LoadCell(35, 6), PatternCell(35, 6));
  EXPECT_EQ(LoadCell(10, 5), PatternCell(10, 5));
}

// The grab offset is 15 - 10 = 5. At the right edge 79 - 5 = 74 is cut to 80 - 20 = 60; at the
// left edge 2 - 5 = -3 becomes 1. A window too large for the screen has an upper limit below 1,
// and 1 wins.
TEST_F(WindowTest, DragStopsAtTheScreensEdges) {
  const struct {
    const char* what;
    int width, height, grab_column, to_column, to_row, x, y;
  } cases[] = {
      {"right edge", 20, 8, 15, 79, 5, 60, 5},
      {"bottom edge", 20, 8, 15, 15, 25, 10, 17},
      {"left edge: pointer at the grab offset", 20, 8, 15, 5, 5, 1, 5},
      {"left edge: pointer left of it", 20, 8, 15, 2, 5, 1, 5},
      {"taller than the screen stays at row 1", 20, 26, 15, 20, 3, 15, 1},
      {"wider than the screen stays at column 1", 85, 8, 15, 20, 6, 1, 6},
  };
  support::ForEachCase(cases, [&](const auto& c) {
    CreateWindow(10, 5, static_cast<std::uint8_t>(c.width), static_cast<std::uint8_t>(c.height), 1, "W");
    Drag(c.grab_column, 5, {{c.to_column, c.to_row}});
    EXPECT_EQ(Window(1).x, c.x);
    EXPECT_EQ(Window(1).y, c.y);
    DiscardToolkitState();
    ResetScreenSaveStack();
    SelectLayer(1);
  });
}

TEST_F(WindowTest, OnlyTheTitleRowOfADraggableWindowStartsADrag) {
  const struct {
    const char* what;
    int state, column, row;
    bool moves;
  } cases[] = {
      {"column x + width", 1, 30, 5, true},
      {"column x", 1, 10, 5, true},
      {"column x + width + 1", 1, 31, 5, false},
      {"column x - 1", 1, 9, 5, false},
      {"body row", 1, 15, 6, false},
      {"state 2", 2, 15, 5, false},
      {"state 0", 0, 15, 5, true},
  };
  support::ForEachCase(cases, [&](const auto& c) {
    CreateWindow(10, 5, 20, 8, static_cast<std::uint8_t>(c.state), "W");
    // A refused drag leaves its move and release in the queue. The next case's PressAt applies
    // them before its own press, so they do not disturb it.
    Drag(c.column, c.row, {{c.column, c.row + 4}});
    EXPECT_EQ(Window(1).y != 5, c.moves);
    DiscardToolkitState();
    ResetScreenSaveStack();
    SelectLayer(1);
  });
}

TEST_F(WindowTest, APressWithoutMovingRedrawsNothing) {
  FillPattern();
  CreateWindow(10, 5, 20, 8, 1, "W");
  CreateLabel(12, 7, "x");
  // Outside the window, so a restore from the snapshot would show even if the window's own image
  // were redrawn unchanged.
  StoreCell(40, 6, kMarker);
  const std::vector<std::uint8_t> before = Screen();
  Drag(15, 5, {});
  EXPECT_EQ(Screen(), before);
  EXPECT_EQ(Label(1).x, 12);
}

TEST_F(WindowTest, DisposeWindowsPopsOnceWhateverTheNumberOfWindows) {
  FillPattern();
  CreateWindow(1, 1, 20, 5, 1, "A");
  // Taken with A on the screen and before B is pushed: the state the single pop has to bring back,
  // with A's image still visible.
  const std::vector<std::uint8_t> after_first = Screen();
  CreateWindow(30, 10, 20, 5, 1, "B");
  DisposeWindows();
  // Kept as designed: one pop puts back the screen of the latest push only.
  EXPECT_EQ(Screen(), after_first);
  EXPECT_EQ(CurrentTables().windows.count, 0);
  EXPECT_EQ(CurrentTables().window_snapshots[1], nullptr);
}

}  // namespace
}  // namespace tabulon::testing
