// Push buttons: drawing, clicks and the hover highlight.
#include "tests/toolkit/toolkit_fixture.h"

namespace tabulon::testing {
namespace {

// Fixture for buttons drawn in two colour pairs, hot and normal. ButtonChoice holds the number of
// the hot button, with 128 added when the pointer merely hovers over it. Clicks and hovers both
// compare the low seven bits with the new number and redraw all buttons only when these differ.
class PushButtonTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    // Adding 16 to a text colour sets the top bit of the attribute: 31 on 2 gives 80h + 20h + 0Fh
    // = AFh, while 7 on 3 gives 37h.
    SetButtonColors(31, 2, 7, 3);  // hot AFh, normal 37h
  }
  static void HoverAt(int column, int row) {
    PointerAt(column, row);
    HighlightButtonUnderMouse();
  }
};

TEST_F(PushButtonTest, AButtonIsThreeRowsWithTheCaptionBetweenTwoBlanks) {
  FillPattern();
  // The width is the caption length plus 4, so "7" takes 5 columns and "M+" takes 6.
  CreatePushButton(18, 5, 0, "7");
  CreatePushButton(10, 5, 1, "M+");
  EXPECT_EQ(PushButton(1).width, 5);
  EXPECT_EQ(PushButton(2).width, 6);
  EXPECT_EQ(TextAt(18, 5, 5), "     ");
  EXPECT_EQ(TextAt(18, 6, 5), "  7  ");
  EXPECT_EQ(TextAt(18, 7, 5), "     ");
  EXPECT_EQ(AttrAt(18, 6), 0x37);
  EXPECT_EQ(AttrAt(10, 5), 0xAF);
  EXPECT_EQ(LoadCell(23, 6), PatternCell(23, 6));
  EXPECT_EQ(LoadCell(18, 8), PatternCell(18, 8));
  // The third argument of 1 made button 2 hot at creation and stored its number as the choice.
  EXPECT_EQ(ButtonChoice(), 2);
}

TEST_F(PushButtonTest, TheAreaCoversTheMarginsAndAllThreeRows) {
  CreatePushButton(18, 5, 0, "7");  // columns 18..22, rows 5..7
  const struct {
    int column, row;
    bool hit;
  } cases[] = {{18, 5, true},  {22, 7, true},  {20, 6, true}, {17, 6, false},
               {23, 6, false}, {20, 4, false}, {20, 8, false}};
  for (const auto& c : cases) {
    // Clearing the choice first makes a miss read as 0 and not as the previous hit.
    ButtonChoice() = 0;
    ClickAt(c.column, c.row, ClickPushButton);
    EXPECT_EQ(ButtonChoice(), c.hit ? 1 : 0) << "column " << c.column << " row " << c.row;
  }
}

TEST_F(PushButtonTest, OverlappingButtonsGiveTheClickToTheLowerNumbered) {
  CreatePushButton(10, 5, 0, "ab");
  // This button covers columns 12 to 17 and rows 6 to 8, so the click at (13, 6) is inside both.
  CreatePushButton(12, 6, 0, "cd");
  ClickAt(13, 6, ClickPushButton);
  EXPECT_EQ(ButtonChoice(), 1);
  EXPECT_EQ(AttrAt(10, 5), 0xAF);
}

TEST_F(PushButtonTest, TheHighlightRedrawsOnlyWhenTheLowSevenBitsChange) {
  CreatePushButton(18, 5, 0, "7");
  CreatePushButton(23, 5, 0, "8");
  HoverAt(19, 6);
  EXPECT_EQ(ButtonChoice(), 1 + 128);
  EXPECT_EQ(AttrAt(18, 5), 0xAF);
  StoreCell(25, 5, kMarker);  // inside button 2: a redraw of the keypad would cover it
  HoverAt(20, 7);             // the same button
  EXPECT_EQ(LoadCell(25, 5), kMarker);
  // The choice goes from 129 to 1. The low seven bits stay 1, so the hover mark is dropped without
  // a redraw.
  ClickAt(19, 6, ClickPushButton);             // a click on the hovered hot button
  EXPECT_EQ(ButtonChoice(), 1);
  EXPECT_EQ(LoadCell(25, 5), kMarker);
  HoverAt(40, 20);            // off every button: the highlight stays
  EXPECT_EQ(ButtonChoice(), 1);
  // The low bits now go from 1 to 2, so both buttons are redrawn and the marker disappears.
  HoverAt(24, 6);
  EXPECT_EQ(ButtonChoice(), 2 + 128);
  EXPECT_EQ(AttrAt(18, 5), 0x37);
  EXPECT_EQ(AttrAt(23, 5), 0xAF);
  EXPECT_EQ(CharAt(25, 5), ' ');
}

TEST_F(PushButtonTest, AClickOffEveryButtonKeepsTheHoverValue) {
  CreatePushButton(10, 5, 0, "ab");
  CreatePushButton(20, 5, 0, "cd");
  HoverAt(21, 6);
  ClickAt(40, 20, ClickPushButton);
  EXPECT_EQ(ButtonChoice(), 2 + 128);
}

// Kept as designed: after the program resets ButtonChoice, the next hover
// over the button already hot redraws all buttons once.
TEST_F(PushButtonTest, AfterAResetTheNextHoverRedrawsAllButtonsOnce) {
  CreatePushButton(10, 5, 0, "ab");
  CreatePushButton(20, 5, 0, "cd");
  ClickAt(11, 6, ClickPushButton);
  // The reset changes the value but not the screen. The next hover compares 0 with 1 and redraws,
  // and the one after finds 1 already there.
  ButtonChoice() = 0;
  StoreCell(21, 5, kMarker);
  HoverAt(11, 6);
  EXPECT_EQ(CharAt(21, 5), ' ');
  StoreCell(21, 5, kMarker);
  HoverAt(11, 6);
  EXPECT_EQ(LoadCell(21, 5), kMarker);
}

TEST_F(PushButtonTest, NewColoursShowAtTheNextRedrawOnly) {
  CreatePushButton(10, 5, 0, "ab");
  CreatePushButton(20, 5, 0, "cd");
  // Setting colours draws nothing. The click on button 2 then redraws both, giving 87h for 23 on 0
  // and 8Fh for 31 on 0.
  SetButtonColors(31, 0, 23, 0);
  EXPECT_EQ(AttrAt(10, 5), 0x37);
  ClickAt(21, 6, ClickPushButton);
  EXPECT_EQ(AttrAt(10, 5), 0x87);
  EXPECT_EQ(AttrAt(20, 5), 0x8F);
}

TEST_F(PushButtonTest, ASecondHighlightedCreationMovesTheChoiceButNotTheColours) {
  CreatePushButton(10, 5, 1, "ab");
  // Creation draws only the new button, so the first keeps its hot colours although the choice has
  // moved to 2.
  CreatePushButton(20, 5, 1, "cd");
  EXPECT_EQ(ButtonChoice(), 2);
  EXPECT_EQ(AttrAt(10, 5), 0xAF) << "still drawn hot until the next DrawPushButtons";
  DrawPushButtons(2);
  EXPECT_EQ(AttrAt(10, 5), 0x37);
}

}  // namespace
}  // namespace tabulon::testing
