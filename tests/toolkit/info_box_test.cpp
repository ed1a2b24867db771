// Information boxes: placement, clamping, and release, press, release.
#include "tests/support/cases.h"
#include "tests/toolkit/toolkit_fixture.h"

namespace tabulon::testing {
namespace {

// ShowInfoBox returns only after the box is closed, so each test queues its checks and button
// events before the call. A box is five columns wider than its widest line and two rows taller
// than its line count: 16 + 5 = 21 columns and 2 + 2 = 4 rows.
class InfoBoxTest : public ToolkitTest {
 protected:
  // Width 16, two lines: opened from (10, 5) the box is columns 11..31, rows 6..9.
  static void CreateProgramInformation() {
    // The lines go to box 1, so this has to be the first box created in the test.
    CreateInfoBox();
    AddInfoLine(1, "Tabulon");
    AddInfoLine(1, "Version 1.0.0298");
  }
};

TEST_F(InfoBoxTest, TheBoxOpensBelowRightOfThePointer) {
  FillPattern();
  CreateProgramInformation();
  const std::vector<std::uint8_t> screen = Screen();
  PointerAt(10, 5);
  ThenInOverlay([] {
    EXPECT_EQ(LoadCell(11, 6), 0xD0FF);
    EXPECT_EQ(LoadCell(31, 9), 0xD0FF);
    EXPECT_EQ(LoadCell(32, 9), PatternCell(32, 9));
    EXPECT_EQ(LoadCell(31, 10), PatternCell(31, 10));
    EXPECT_EQ(TextAt(13, 7, 7), "Tabulon");
    EXPECT_EQ(TextAt(13, 8, 16), "Version 1.0.0298");
    Press();
    Release();
  });
  ShowInfoBox(1);
  EXPECT_EQ(Screen(), screen);
  EXPECT_EQ(Registry().PointerColumn, 10);
  EXPECT_EQ(Registry().PointerRow, 5);
}

TEST_F(InfoBoxTest, AButtonStillHeldDoesNotCloseTheBox) {
  CreateProgramInformation();
  const std::vector<std::uint8_t> screen = Screen();
  PressAt(10, 5);  // the menu click that opened the box is still down
  ThenInOverlay([] { Release(); });
  Then([] {
    EXPECT_TRUE(OverlayShown()) << "released: the box waits for a press";
    Press(MouseButton::kRight);
  });
  Then([] {
    EXPECT_TRUE(OverlayShown()) << "pressed: the box waits for the release";
    Release(MouseButton::kRight);
  });
  ShowInfoBox(1);
  EXPECT_EQ(Screen(), screen);
  EXPECT_EQ(ScreenSaveStack().SnapshotCount, 0);
}

TEST_F(InfoBoxTest, AnyButtonClosesTheBox) {
  CreateProgramInformation();
  for (MouseButton button : {MouseButton::kLeft, MouseButton::kRight, MouseButton::kMiddle}) {
    PointerAt(10, 5);
    ThenInOverlay([button] { Press(button); });
    Then([button] {
      EXPECT_TRUE(OverlayShown()) << "open until the release";
      Release(button);
    });
    // The result is false when ShowInfoBox returned by itself, having seen both the press and the
    // release of this button.
    EXPECT_FALSE(StoppedByHost([] { ShowInfoBox(1); })) << static_cast<int>(button);
  }
}

TEST_F(InfoBoxTest, ABoxNearTheEdgesIsMovedIntoTheScreen) {
  const struct {
    const char* what;
    // The box would open at column + 1, row + 1. From column 70 its 21 columns would pass the
    // edge, so x becomes 80 - 21 + 1 = 60; from row 24 its 4 rows give y = 25 - 4 + 1 = 22. A box
    // of 84 columns or 27 rows cannot fit and starts at 1.
    int width, lines, column, row, x, y;
  } cases[] = {
      {"right edge", 16, 2, 70, 5, 60, 6},
      {"bottom edge", 16, 2, 10, 24, 11, 22},
      {"no lines: 5 by 2", 0, 0, 10, 5, 11, 6},
      {"wider than 75", 79, 2, 10, 5, 1, 6},
      {"taller than 23", 10, 25, 10, 5, 11, 1},
  };
  support::ForEachCase(cases, [&](const auto& c) {
    CreateInfoBox();
    const auto box = CurrentTables().info_boxes.count;
    for (int i = 0; i < c.lines; ++i) AddInfoLine(box, PString(std::string(c.width, 'l')));
    PointerAt(c.column, c.row);
    ThenInOverlay([] {
      Press();
      Release();
    });
    ShowInfoBox(box);
    EXPECT_EQ(InfoBox(box).x, c.x);
    EXPECT_EQ(InfoBox(box).y, c.y);
  });
  // Box 3 is the one without lines, so the order of the cases matters here. It covers columns
  // 11..15 and rows 6..7, and the cells just beyond must not have its colour.
  DrawInfoBox(3);
  EXPECT_EQ(LoadCell(11, 6), 0xD0FF);
  EXPECT_EQ(LoadCell(15, 7), 0xD0FF);
  EXPECT_NE(AttrAt(16, 7), 0xD0);
  EXPECT_NE(AttrAt(15, 8), 0xD0);
}

}  // namespace
}  // namespace tabulon::testing
