// Radio buttons: creation, the one dot of the group, clicks and hints.
#include <string>

#include "platform/memory.h"
#include "tests/toolkit/toolkit_fixture.h"

namespace tabulon::testing {
namespace {

using RadioButtonTest = ToolkitTest;

// Cells of the whole screen that hold the dot.
int DotsOnScreen() {
  // Compares characters only, so a stale dot counts whatever its colours; each match adds 1 to the
  // sum.
  int dots = 0;
  for (int c = 1; c <= platform::kScreenColumns; ++c) {
    for (int r = 1; r <= platform::kScreenRows; ++r) dots += CharAt(c, r) == kRadioMarkChar;
  }
  return dots;
}

// "Small" at x = 3 gives width 5 + 4 = 9: mark cells 3..5, a blank at 6 in the body colours, the
// label at 7..11. Column 12 is x + width and must keep the pattern.
TEST_F(RadioButtonTest, ARadioButtonIsDrawnLikeACheckBox) {
  FillPattern();
  CreateRadioButton(3, 10, 0, "Small");
  EXPECT_EQ(RadioButton(1).width, 9);
  EXPECT_EQ(LoadCell(3, 10), 0xF020);
  EXPECT_EQ(LoadCell(4, 10), 0xF020);
  EXPECT_EQ(LoadCell(5, 10), 0xF020);
  EXPECT_EQ(LoadCell(6, 10), 0x7020);
  EXPECT_EQ(TextAt(7, 10, 5), "Small");
  EXPECT_EQ(AttrAt(7, 10), 0x70);
  EXPECT_EQ(LoadCell(12, 10), PatternCell(12, 10));
  EXPECT_EQ(RadioChoice(), 0);

  CreateRadioButton(3, 11, 1, "Large");
  EXPECT_EQ(LoadCell(4, 11), 0xF000 | kRadioMarkChar);
  EXPECT_EQ(RadioChoice(), 2);
}

TEST_F(RadioButtonTest, CreationKeepsTheLimits) {
  // The width is label + 4 and may not pass 80: 77 letters would give 81, while 76 give exactly
  // 80.
  EXPECT_EQ(FaultOf([] { CreateRadioButton(1, 1, 0, PString(std::string(77, 'x'))); }), 201);
  EXPECT_EQ(FaultOf([] { CreateRadioButton(1, 1, 0, PString(std::string(76, 'x'))); }), 0);
  EXPECT_EQ(RadioButton(1).width, 80);
  // One button exists already, so the loop asks for 31 in all. The fault may come at any of its
  // calls; the case does not pin which.
  EXPECT_EQ(FaultOf([] {
              for (int n = 0; n < 30; ++n) CreateRadioButton(1, 2, 0, "r");
            }),
            201);
}

// Whatever the marks were, a selection leaves exactly one dot, at x + 1 of
// the selected button.
TEST_F(RadioButtonTest, EverySelectionLeavesOneDot) {
  CreateRadioButton(3, 10, 1, "One");
  CreateRadioButton(3, 11, 1, "Two");
  CreateRadioButton(3, 12, 0, "Three");
  StoreCell(4, 12, 0xF000 | kRadioMarkChar);  // a stale dot
  // The repeated 2 checks that selecting the current choice again keeps its dot. The stale dot in
  // row 12 must already be gone after the first 2, although button 3 was neither selected before
  // nor is now.
  const int selections[] = {2, 2, 1, 3, 1};
  for (int n : selections) {
    SelectRadioButton(static_cast<std::uint8_t>(n));
    EXPECT_EQ(DotsOnScreen(), 1) << "after " << n;
    EXPECT_EQ(CharAt(4, 9 + n), kRadioMarkChar);
    EXPECT_EQ(RadioChoice(), n);
  }
}

TEST_F(RadioButtonTest, AClickSelectsTheFirstButtonUnderThePointer) {
  CreateRadioButton(3, 10, 0, "One");     // columns 3..9
  CreateRadioButton(8, 10, 0, "Two");     // columns 8..14, overlapping
  CreateRadioButton(3, 11, 1, "Three");
  // Clicks that miss keep the earlier choice: column 15 is one past "Two", and row 12 is below
  // "Three", whose five letters make it span columns 3..11.
  const struct {
    int column, row, choice;
  } cases[] = {{3, 10, 1}, {9, 10, 1}, {10, 10, 2}, {14, 10, 2}, {15, 10, 2}, {2, 11, 2}, {11, 11, 3}, {4, 12, 3}};
  for (const auto& c : cases) {
    ClickAt(c.column, c.row, ClickRadioButton);
    EXPECT_EQ(RadioChoice(), c.choice) << "column " << c.column << " row " << c.row;
    EXPECT_EQ(DotsOnScreen(), 1);
  }
}

TEST_F(RadioButtonTest, ClickingTheSelectedButtonRewritesEveryMark) {
  CreateRadioButton(3, 10, 1, "One");
  CreateRadioButton(3, 11, 0, "Two");
  // The marker sits in the mark cell of the button that is not selected, so it disappears only if
  // the click redraws that cell too.
  StoreCell(4, 11, kMarker);
  ClickAt(5, 10, ClickRadioButton);
  EXPECT_EQ(RadioChoice(), 1);
  EXPECT_EQ(LoadCell(4, 11), 0xF020);
  EXPECT_EQ(CharAt(4, 10), kRadioMarkChar);
}

TEST_F(RadioButtonTest, HintsAreKeptTo80Characters) {
  CreateRadioButton(3, 10, 0, "One");
  EXPECT_TRUE(RadioButton(1).hint.empty());
  SetRadioButtonHint(1, PString(std::string(90, 'h')));
  EXPECT_EQ(RadioButton(1).hint.size(), 80u);
  EXPECT_EQ(FaultOf([] { SetRadioButtonHint(2, "none"); }), 201);
}

}  // namespace
}  // namespace tabulon::testing
