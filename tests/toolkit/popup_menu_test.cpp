// Popup menus: placement, tracking, the result, clamping, the clipboard menu.
#include "platform/memory.h"
#include "tests/support/cases.h"
#include "tests/toolkit/toolkit_fixture.h"

namespace tabulon::testing {
namespace {

// Fixture for menus that run their own mouse loop. A test places the pointer, queues moves,
// presses and Then steps, and only afterwards calls the menu, which takes them up in order while
// it is open. The queue has to end in a left press and release, because that is what closes the
// menu and lets the call return.
class PopupMenuTest : public ToolkitTest {
 protected:
  // The program menu: width 27, four items; opened from (10, 5) its box is
  // columns 11..42, rows 6..11, items on rows 7..10 from column 13.
  static void CreateProgramMenu() {
    CreatePopupMenu();
    AddMenuItem(1, "Restart Program");
    AddMenuItem(1, "Shut Program");
    // An empty caption makes a separator. It still takes a row and a number, so the next caption
    // is item 4 on row 10.
    AddMenuItem(1, "");
    AddMenuItem(1, "Display Program Information");
  }
  static int HighlightedCells(int row) {
    int cells = 0;
    // The count runs over the whole screen row, so a bar that is too long shows up as well as one
    // that is too short.
    for (int c = 1; c <= platform::kScreenColumns; ++c) cells += AttrAt(c, row) == 0xF0;
    return cells;
  }
};

TEST_F(PopupMenuTest, TheChoiceIsTheItemUnderTheLeftPress) {
  FillPattern();
  CreateProgramMenu();
  // Comparing with this copy after each run shows that the closed menu put back every cell it had
  // covered.
  const std::vector<std::uint8_t> screen = Screen();
  const struct {
    const char* what;
    int column, row, choice;
  } cases[] = {
      {"item 1", 13, 7, 1},           {"item 2 at the bar's last column", 41, 8, 2},
      {"item 4 at the bar's first column", 12, 10, 4}, {"the separator", 20, 9, 0},
      {"left margin", 11, 7, 0},      {"right margin", 42, 7, 0},
      {"empty row above", 20, 6, 0},  {"empty row below", 20, 11, 0},
      {"outside", 60, 20, 0},
  };
  support::ForEachCase(cases, [&](const auto& c) {
    // This position fixes where the box opens. The move queued after it is read only once the menu
    // is tracking, so the box stays at (11, 6) in every case.
    PointerAt(10, 5);
    MoveTo(c.column, c.row);
    Press();
    Release();
    RunPopupMenu(1);
    EXPECT_EQ(MenuChoice(1), c.choice);
    EXPECT_EQ(Screen(), screen);
    EXPECT_EQ(Registry().PointerColumn, c.column) << "the menu's reads are the toolkit's copy";
    EXPECT_EQ(Registry().PointerRow, c.row);
  });
  // Each of the runs above must have released the screen it saved, including those that ended
  // without a choice.
  EXPECT_EQ(ScreenSaveStack().SnapshotCount, 0);
}

TEST_F(PopupMenuTest, TheMenuOpensBelowRightOfThePointerAndHighlightsTheItemUnderIt) {
  CreateProgramMenu();
  PointerAt(10, 5);
  MoveTo(20, 8);
  Then([] {
    EXPECT_EQ(PopupMenu(1).x, 11);
    EXPECT_EQ(PopupMenu(1).y, 6);
    EXPECT_EQ(LoadCell(11, 6), 0x87FF);
    EXPECT_EQ(LoadCell(42, 11), 0x87FF);
    EXPECT_EQ(TextAt(13, 7, 15), "Restart Program");
    EXPECT_EQ(AttrAt(13, 7), 0x87);
    // The 30 cells are one blank, the 12 characters of the caption and 17 blanks, which is the
    // caption width of 27 plus 3.
    EXPECT_EQ(TextAt(12, 8, 30), " Shut Program" + std::string(17, ' '));
    EXPECT_EQ(HighlightedCells(8), 30) << "the bar covers columns x + 1 to x + w + 3";
    EXPECT_EQ(AttrAt(11, 8), 0x87);
    MoveTo(20, 9);  // onto the separator
  });
  Then([] {
    EXPECT_EQ(HighlightedCells(8) + HighlightedCells(9), 0) << "a separator is never highlighted";
    EXPECT_EQ(PopupMenu(1).highlight, 0);
    Press();
    Release();
  });
  RunPopupMenu(1);
  EXPECT_EQ(MenuChoice(1), 0);
}

TEST_F(PopupMenuTest, TheMenuIsRedrawnOnlyWhenTheHighlightChanges) {
  CreateProgramMenu();
  PointerAt(10, 5);
  MoveTo(14, 7);
  Then([] {
    // The marker survives only if moving along item 1 draws nothing. The later move to item 2 must
    // then paint over it.
    StoreCell(30, 8, kMarker);  // inside the box, on item 2's row
    MoveTo(35, 7);              // along item 1
  });
  Then([] {
    EXPECT_EQ(LoadCell(30, 8), kMarker);
    MoveTo(35, 8);
  });
  Then([] {
    EXPECT_EQ(AttrAt(30, 8), 0xF0);
    Press();
    Release();
  });
  RunPopupMenu(1);
  EXPECT_EQ(MenuChoice(1), 2);
}

TEST_F(PopupMenuTest, OnlyTheLeftButtonAloneChoosesAndThePressPositionCounts) {
  CreateProgramMenu();
  PointerAt(10, 5);
  MoveTo(14, 7);
  Press(MouseButton::kRight);
  Release(MouseButton::kRight);
  Then([] {
    EXPECT_EQ(AttrAt(14, 7), 0xF0) << "the menu stays open after a right press";
    Press(MouseButton::kRight);
    Press();
  });
  Then([] {
    EXPECT_EQ(AttrAt(14, 7), 0xF0) << "left and right together do not choose";
    // The left button comes up first while the right is still down, and neither release may count
    // as a choice.
    Release();
    Release(MouseButton::kRight);
  });
  Then([] {
    EXPECT_EQ(AttrAt(14, 7), 0xF0);
    Press();
    // The press is on item 1 and the release on item 4, so the expected result of 1 tells the two
    // positions apart.
    MoveTo(14, 10);  // moved while held: the press position counts
    Release();
  });
  RunPopupMenu(1);
  EXPECT_EQ(MenuChoice(1), 1);
}

TEST_F(PopupMenuTest, ABoxNearTheEdgesIsMovedIntoTheScreen) {
  const struct {
    const char* what;
    // A box is width + 5 columns by items + 2 rows. For the right edge, 27 + 5 = 32 columns end at
    // column 80 when x is 49. For the bottom edge, 6 rows end at row 25 when y is 20. A box of 83
    // columns or 26 rows cannot fit, so it starts at 1.
    int width, items, column, row, x, y;
  } cases[] = {
      {"right edge", 27, 4, 70, 5, 49, 6},
      {"bottom edge", 27, 4, 10, 23, 11, 20},
      {"wider than 75", 78, 4, 10, 5, 1, 6},
      {"taller than 23", 10, 24, 10, 5, 11, 1},
  };
  support::ForEachCase(cases, [&](const auto& c) {
    CreatePopupMenu();
    // Menus pile up over the cases, so the newest one's number is the current count.
    const auto menu = CurrentTables().popup_menus.count;
    for (int i = 0; i < c.items; ++i) AddMenuItem(menu, PString(std::string(c.width, 'm')));
    PointerAt(c.column, c.row);
    // The bottom left cell is outside the box in every case, so the press closes the menu without
    // choosing.
    MoveTo(1, 25);
    Press();
    Release();
    RunPopupMenu(menu);
    EXPECT_EQ(PopupMenu(menu).x, c.x);
    EXPECT_EQ(PopupMenu(menu).y, c.y);
  });
}

TEST_F(PopupMenuTest, TheClipboardMenuRunsOnlyOverAnInputLine) {
  // The record is filled in directly, as only its position and width matter here. It covers
  // columns 10 to 19.
  LabelRecord& line = AddRecord(CurrentTables().input_lines);
  line.x = 10;
  line.y = 5;
  line.width = 10;
  MenuChoice(0) = 4;
  PointerAt(20, 5);  // column x + width: beside the line
  OpenClipboardMenu();
  EXPECT_EQ(MenuChoice(0), 0) << "no menu: the previous choice is not repeated";

  // A highlight left over from an earlier run would show on row 8, item 2's row, where the step
  // below expects no highlighted cell.
  PopupMenu(0).highlight = 2;
  PointerAt(12, 5);
  ThenInOverlay([] {
    EXPECT_EQ(PopupMenu(0).x, 13);
    EXPECT_EQ(LoadCell(13, 6), 0x87FF);
    EXPECT_EQ(LoadCell(23, 11), 0x87FF) << "11 columns by 6 rows";
    EXPECT_NE(AttrAt(24, 11), 0x87);
    EXPECT_NE(AttrAt(13, 12), 0x87);
    EXPECT_EQ(HighlightedCells(8), 0) << "opened with no highlight";
    // Row 9 is the third item row of a box that starts at row 6, hence the choice of 3.
    MoveTo(16, 9);
    Press();
    Release();
  });
  OpenClipboardMenu();
  EXPECT_EQ(MenuChoice(0), 3);
  EXPECT_EQ(PopupMenu(0).width, 6);
}

}  // namespace
}  // namespace tabulon::testing
