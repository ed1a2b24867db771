// Click dispatch: the fixed order of handlers, release-first, layers.
#include "tests/toolkit/toolkit_fixture.h"

namespace tabulon::testing {
namespace {

class DispatchTest : public ToolkitTest {
 protected:
  // The calculator's shape: a window, two labels, two keys, a check box.
  static void BuildKeypad() {
    CreateWindow(1, 1, 45, 20, 1, "Tabulon");
    CreateLabel(3, 3, "  ");
    CreateLabel(5, 3, PString(std::string(40, ' ')));
    CreatePushButton(18, 5, 0, "7");
    CreatePushButton(23, 5, 0, "8");
    CreateCheckBox(3, 18, 1, "Enable sensitive button");
  }
  // Plays the whole gesture first and dispatches once, after the release.
  static void Click(int from_column, int from_row, int to_column, int to_row) {
    PressAt(from_column, from_row);
    MoveTo(to_column, to_row);
    Release();
    DispatchClick();
  }
};

TEST_F(DispatchTest, AClickActsWhereTheButtonIsReleased) {
  BuildKeypad();
  Click(19, 6, 24, 6);
  EXPECT_EQ(ButtonChoice(), 2);
  EXPECT_EQ(CheckState(1), 1);
}

TEST_F(DispatchTest, AReleaseOutsideEveryWidgetChangesNothing) {
  BuildKeypad();
  PointerAt(19, 6);
  // Highlighting key 1 comes before the screen is saved; its choice of 1 + 128 must outlast the
  // click that misses.
  HighlightButtonUnderMouse();
  const std::vector<std::uint8_t> screen = Screen();
  Click(19, 6, 60, 22);
  EXPECT_EQ(ButtonChoice(), 1 + 128);
  EXPECT_EQ(LabelChoice(), 0);
  EXPECT_EQ(CheckState(1), 1);
  EXPECT_EQ(Screen(), screen);
}

TEST_F(DispatchTest, OverlappingKindsEachActOnTheSamePress) {
  BuildKeypad();
  // Row 6 now belongs to label 3 and key 1, and row 7 to check box 2 and key 1; one kind acting
  // must not stop the other.
  CreateLabel(18, 6, "lbl");  // label 3 over the caption row of key 1
  CreateCheckBox(18, 7, 0, "over the key");
  Click(19, 6, 19, 6);
  EXPECT_EQ(LabelChoice(), 3);
  EXPECT_EQ(ButtonChoice(), 1);
  Click(19, 7, 19, 7);
  EXPECT_EQ(CheckState(2), 1);
  EXPECT_EQ(ButtonChoice(), 1);
}

TEST_F(DispatchTest, AfterADragTheKeysAreFoundAtTheirNewPlace) {
  BuildKeypad();
  // The window goes to x = 25 - 4 = 21 and y = 4, which puts key 1 at column 38, rows 8 to 10. Its
  // caption is therefore clicked at row 9 below.
  Click(5, 1, 25, 4);  // grab offset 4: the window moves by (20, 3)
  ASSERT_EQ(Window(1).x, 21);
  EXPECT_EQ(ButtonChoice(), 0) << "the release on the title row hits no key";
  Click(39, 9, 39, 9);
  EXPECT_EQ(ButtonChoice(), 1);
  EXPECT_EQ(TextAt(38, 9, 5), "  7  ");
}

TEST_F(DispatchTest, AWindowStoppedAtTheBottomPassesTheReleaseBelowItsTitle) {
  BuildKeypad();
  // The window moves by 4 rows instead of 9. The release at row 10 then hits key 1, so the drag
  // has to be handled before the keys are searched.
  Click(20, 1, 20, 10);  // the window stops at y 5; key 1 moves to rows 9..11
  ASSERT_EQ(Window(1).y, 5);
  EXPECT_EQ(ButtonChoice(), 1);
}

TEST_F(DispatchTest, Layer2IgnoresTheWidgetsOfLayer1) {
  BuildKeypad();
  const std::vector<std::uint8_t> screen = Screen();
  SelectLayer(2);
  // The four clicks aim at the title, key 1, the check box and label 2, which would all respond on
  // layer 1.
  Click(5, 1, 25, 4);
  Click(19, 6, 19, 6);
  Click(4, 18, 4, 18);
  Click(6, 3, 6, 3);
  EXPECT_EQ(Screen(), screen);
  EXPECT_EQ(ButtonChoice(), 0);
  // The choices and states are read again on layer 1, where the widgets were created.
  SelectLayer(1);
  EXPECT_EQ(Window(1).x, 1);
  EXPECT_EQ(ButtonChoice(), 0);
  EXPECT_EQ(LabelChoice(), 0);
  EXPECT_EQ(CheckState(1), 1);
}

}  // namespace
}  // namespace tabulon::testing
