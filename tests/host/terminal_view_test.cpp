// The view of the 80 x 25 screen in a smaller terminal: where it starts, how
// it follows the pointer, how mouse reports map through it, and resizes.
#include "host/terminal/terminal_view.h"

#include <gtest/gtest.h>

namespace tabulon::host {
namespace {

TerminalView Placed(int columns, int rows) {
  TerminalView view;
  PlaceView(view, columns, rows);
  return view;
}

// The screen cell a report at terminal cell (column, row) points at.
std::pair<int, int> Under(const TerminalView& view, int column, int row) {
  int c = 0, r = 0;
  ScreenCellAt(view, column, row, c, r);
  return {c, r};
}

TEST(TerminalViewTest, LargeTerminalsCentreTheWholeScreenSmallOnesStartTopLeft) {
  struct Case {
    int columns, rows;
    bool shows;
    int origin_x, origin_y;
  };
  const Case cases[] = {
      {80, 25, true, 0, 0},   {100, 30, true, 10, 2}, {80, 24, true, 0, 0},  {100, 24, true, 10, 0},
      {60, 30, true, 0, 2},   {40, 12, true, 0, 0},   {39, 12, false, 0, 0}, {40, 11, false, 0, 0},
      {30, 10, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
    const TerminalView view = Placed(c.columns, c.rows);
    EXPECT_EQ(view.shows, c.shows);
    if (!c.shows) continue;
    EXPECT_EQ(view.x.origin, c.origin_x);
    EXPECT_EQ(view.y.origin, c.origin_y);
  }
}

// A view starts where a person looks first (the calculator's display ends
// at 44,3): just far enough from the top-left to show that cell; the
// pointer where it stands then (the centre, out of a 40 x 12 view) moves
// nothing, a pointer that moves afterwards is followed as ever.
TEST(TerminalViewTest, AViewStartsOnTheCellLookedAtFirst) {
  struct Case {
    int columns, rows, column, row;
    int origin_x, origin_y;
  };
  const Case cases[] = {
      {40, 12, 44, 3, -4, 0},   // the display's right end in the last column
      {60, 20, 44, 3, 0, 0},    // already in view
      {40, 12, 80, 25, -40, -13},
      {100, 12, 44, 20, 10, -8},  // a whole axis stays centred
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
    TerminalView view = Placed(c.columns, c.rows);
    StartView(view, c.column, c.row, 41, 13);
    EXPECT_EQ(view.x.origin, c.origin_x);
    EXPECT_EQ(view.y.origin, c.origin_y);
    EXPECT_FALSE(FollowPointer(view, 41, 13)) << "the pointer has not moved";
  }
  TerminalView view = Placed(40, 12);
  StartView(view, 44, 3, 41, 13);
  EXPECT_TRUE(FollowPointer(view, 41, 12)) << "moved: followed, into view";
  EXPECT_EQ(view.y.origin, -1);
}

// 80 x 24: the pointer on the terminal's last row moves the view one row
// down (row 25 comes into view); it cannot go further; on the first row it
// moves back one.
TEST(TerminalViewTest, ThePointerAtAnEdgeMovesTheViewOneCellThatWay) {
  TerminalView view = Placed(80, 24);
  EXPECT_FALSE(FollowPointer(view, 41, 13));
  EXPECT_FALSE(FollowPointer(view, 41, 23));
  EXPECT_EQ(view.y.origin, 0);
  EXPECT_TRUE(FollowPointer(view, 41, 24));
  EXPECT_EQ(view.y.origin, -1) << "rows 2-25 shown";
  EXPECT_EQ(Under(view, 41, 24), std::make_pair(41, 25));
  EXPECT_FALSE(FollowPointer(view, 41, 25)) << "the screen ends there";
  EXPECT_FALSE(FollowPointer(view, 41, 3));
  EXPECT_TRUE(FollowPointer(view, 41, 2)) << "row 2 is the terminal's first row";
  EXPECT_EQ(view.y.origin, 0);
  EXPECT_FALSE(FollowPointer(view, 41, 1));
  // The same across: 50 columns show columns 1-50, then step by step on.
  view = Placed(50, 25);
  EXPECT_TRUE(FollowPointer(view, 50, 13));
  EXPECT_EQ(view.x.origin, -1);
  EXPECT_EQ(Under(view, 50, 13), std::make_pair(51, 13));
  EXPECT_TRUE(FollowPointer(view, 51, 13));
  EXPECT_EQ(view.x.origin, -2);
  EXPECT_FALSE(FollowPointer(view, 51, 13)) << "a pointer that stays moves nothing";
  EXPECT_EQ(view.x.origin, -2);
}

TEST(TerminalViewTest, APointerOutsideTheViewBringsItJustIntoView) {
  TerminalView view = Placed(40, 12);
  EXPECT_TRUE(FollowPointer(view, 70, 20));
  EXPECT_EQ(view.x.origin, 40 - 70) << "column 70 on the last column";
  EXPECT_EQ(view.y.origin, 12 - 20);
  EXPECT_TRUE(FollowPointer(view, 5, 3));
  EXPECT_EQ(view.x.origin, -4) << "column 5 on the first column";
  EXPECT_EQ(view.y.origin, -2);
  EXPECT_TRUE(FollowPointer(view, 80, 25));
  EXPECT_EQ(view.x.origin, -40) << "never beyond the screen's end";
  EXPECT_EQ(view.y.origin, -13);
}

TEST(TerminalViewTest, ANewViewIsTheWholeScreenOfAnEightyByTwentyFiveTerminal) {
  const TerminalView view;
  EXPECT_TRUE(view.shows);
  EXPECT_EQ(Under(view, 41, 13), std::make_pair(41, 13));
  EXPECT_EQ(Under(view, 200, 0), std::make_pair(80, 1));
}

TEST(TerminalViewTest, ReportsMapThroughTheViewAndNeverLeaveTheScreen) {
  TerminalView view = Placed(100, 24);
  FollowPointer(view, 41, 24);
  EXPECT_EQ(Under(view, 11, 1), std::make_pair(1, 2));
  EXPECT_EQ(Under(view, 1, 1), std::make_pair(1, 2)) << "left of the centred screen";
  EXPECT_EQ(Under(view, 100, 24), std::make_pair(80, 25));
  EXPECT_EQ(Under(view, 9999, 9999), std::make_pair(80, 25));
  EXPECT_EQ(Under(view, -5, 0), std::make_pair(1, 1));
}

TEST(TerminalViewTest, AResizeKeepsTheViewValid) {
  TerminalView view = Placed(40, 12);
  FollowPointer(view, 80, 25);
  PlaceView(view, 60, 20);
  EXPECT_EQ(view.x.origin, -20) << "pulled back so that the view ends at column 80";
  EXPECT_EQ(view.y.origin, -5);
  PlaceView(view, 70, 22);
  EXPECT_EQ(view.x.origin, -10);
  EXPECT_EQ(view.y.origin, -3);
  PlaceView(view, 90, 28);
  EXPECT_EQ(view.x.origin, 5) << "the whole screen again, centred";
  EXPECT_EQ(view.y.origin, 1);
  PlaceView(view, 80, 24);
  EXPECT_EQ(view.y.origin, 0) << "from the whole screen a view starts at the top";
  PlaceView(view, 20, 5);
  EXPECT_FALSE(view.shows);
  EXPECT_FALSE(FollowPointer(view, 80, 25)) << "no view to move";
}

}  // namespace
}  // namespace tabulon::host
