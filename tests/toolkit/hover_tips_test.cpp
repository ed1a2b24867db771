// Hover tips: the sweep over the nine kinds, placement, clamping, ending.
#include "tests/support/cases.h"
#include "tests/toolkit/toolkit_fixture.h"

namespace tabulon::testing {
namespace {

// The length fixes the columns the tests look at: with the pointer in column 5 the tip has two
// blanks in 6..7, the text in 8..48 and three blanks in 49..51, which is 41 + 5 = 46 cells.
constexpr const char* kHint = "Highlight button whichever mouse point to";  // 41 characters

// Steps are queued before the sweep is called, because WatchHoverTips waits inside the call while
// a tip is shown and the steps are what move the pointer or press a button meanwhile.
class HoverTipsTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    FillPattern();
    CreateCheckBox(3, 18, 1, "Enable sensitive button");  // columns 3..29
    SetCheckBoxHint(1, kHint);
  }
};

TEST_F(HoverTipsTest, TheTipShowsBelowRightOfThePointerUntilThePointerLeaves) {
  // Taken before the tip appears, so that comparing it after the sweep shows that each covered
  // cell was put back.
  const std::vector<std::uint8_t> screen = Screen();
  PointerAt(5, 18);
  ThenInOverlay([] {
    EXPECT_EQ(LoadCell(6, 19), 0xA0FF);
    EXPECT_EQ(LoadCell(7, 19), 0xA0FF);
    EXPECT_EQ(TextAt(8, 19, 41), kHint);
    EXPECT_EQ(AttrAt(8, 19), 0xA0);
    EXPECT_EQ(LoadCell(51, 19), 0xA0FF) << "L + 5 cells wide";
    EXPECT_EQ(LoadCell(52, 19), PatternCell(52, 19));
    MoveTo(20, 18);  // within the box
  });
  Then([] {
    EXPECT_EQ(TextAt(8, 19, 41), kHint) << "the tip stays where it was drawn";
    MoveTo(30, 18);  // just right of the box (columns 3..29)
  });
  WatchHoverTips();
  EXPECT_EQ(Screen(), screen);
  EXPECT_EQ(Registry().PointerColumn, 30);
}

TEST_F(HoverTipsTest, TheLeftButtonEndsTheTipAndTheRightButtonDoesNot) {
  const std::vector<std::uint8_t> screen = Screen();
  PointerAt(5, 18);
  ThenInOverlay([] { Press(MouseButton::kRight); });
  Then([] {
    EXPECT_TRUE(OverlayShown()) << "kept as designed: a shown tip ignores the right button";
    Release(MouseButton::kRight);
    Press();
  });
  WatchHoverTips();
  EXPECT_EQ(Screen(), screen);
  EXPECT_EQ(MouseButtons(), 1) << "the press is left for the caller's click handling";
}

TEST_F(HoverTipsTest, AWidgetWithAnEmptyHintShowsNoTip) {
  // No step is queued here, so the sweep has to return by itself although the pointer stays on the
  // box.
  SetCheckBoxHint(1, "");
  const std::vector<std::uint8_t> screen = Screen();
  PointerAt(5, 18);
  WatchHoverTips();
  EXPECT_EQ(Screen(), screen);
  EXPECT_EQ(ScreenSaveStack().SnapshotCount, 0);
}

TEST_F(HoverTipsTest, Layer2ShowsNoTipsOfLayer1) {
  const std::vector<std::uint8_t> screen = Screen();
  SelectLayer(2);
  PointerAt(5, 18);
  WatchHoverTips();
  EXPECT_EQ(Screen(), screen);
  EXPECT_EQ(ScreenSaveStack().SnapshotCount, 0);
}

TEST_F(HoverTipsTest, TipsAreMovedInsideTheRightAndBottomEdges) {
  const struct {
    const char* what;
    // The tip would start at column + 1 on row + 1. For length 60 at column 30 that is 31..95, so
    // the 65 cells move left to start at 80 - 65 + 1 = 16; from row 25 the tip moves up from row
    // 26 to 25. Length 78 needs 83 cells and is held at column 1.
    int hint_length, column, row, first, tip_row;
  } cases[] = {
      {"length 60 at column 30 ends at column 80", 60, 30, 10, 16, 11},
      {"pointer on row 25", 10, 30, 25, 31, 25},
      {"length 78 starts at column 1", 78, 30, 10, 1, 11},
      {"length 80 starts at column 1", 80, 30, 10, 1, 11},
  };
  support::ForEachCase(cases, [&](const auto& c) {
    CreateCheckBox(20, static_cast<std::uint8_t>(c.row), 0, "box");
    const auto box = CurrentTables().check_boxes.count;
    SetCheckBoxHint(box, PString(std::string(c.hint_length, 'h')));
    PointerAt(c.column, c.row);
    // The tip is drawn directly, without the sweep's hit test: the pointer in column 30 is to the
    // right of this box, which ends in column 26.
    DrawHoverTip(WidgetKind::kCheckBox, box);
    EXPECT_EQ(LoadCell(c.first, c.tip_row), 0xA0FF);
    EXPECT_EQ(CharAt(c.first + 2, c.tip_row), 'h');
    if (c.first > 1) {
      EXPECT_NE(AttrAt(c.first - 1, c.tip_row), 0xA0);
    }
    // The text starts two cells into the tip, so its last column is first + 1 + length: 16 + 1 +
    // 60 = 77, with the last blank in 80. For length 80 the sum is 82, hence the cap at column 80
    // and the skipped check of the blanks.
    const int last_text = c.first + 1 + c.hint_length;
    EXPECT_EQ(CharAt(std::min(80, last_text), c.tip_row), 'h');
    if (last_text + 3 <= 80) {
      EXPECT_EQ(LoadCell(last_text + 3, c.tip_row), 0xA0FF) << "three blanks after the text";
    }
    RemoveHoverTip();
  });
}

// The sweep goes on to box 2 after box 1's tip ends, so one call runs both steps. The second tip
// is placed from the new pointer position (5, 19), which puts its text on row 20.
TEST_F(HoverTipsTest, TheTipFollowsOntoAHigherNumberedWidgetOfTheSameKindInOneSweep) {
  CreateCheckBox(3, 19, 1, "Use vivid colors");
  SetCheckBoxHint(2, "Switch between vivid or default color scheme");
  PointerAt(5, 18);
  ThenInOverlay([] { MoveTo(5, 19); });
  ThenInOverlay([] {
    EXPECT_EQ(TextAt(8, 20, 6), "Switch");
    MoveTo(60, 5);
  });
  WatchHoverTips();
  EXPECT_EQ(ScreenSaveStack().SnapshotCount, 0);
}

TEST_F(HoverTipsTest, AWidgetOfAnEarlierKindShowsItsTipInTheNextSweep) {
  CreatePushButton(40, 5, 0, "7");
  PushButton(1).hint = "key";
  PointerAt(41, 6);
  // Push buttons come after check boxes in the sweep, so leaving the key for the check box ends
  // this call without a second tip.
  ThenInOverlay([] { MoveTo(5, 18); });  // from the key onto the check box
  WatchHoverTips();
  EXPECT_EQ(ScreenSaveStack().SnapshotCount, 0) << "the sweep had passed the check boxes";
  ThenInOverlay([] {
    EXPECT_EQ(TextAt(8, 19, 9), "Highlight");
    MoveTo(60, 5);
  });
  WatchHoverTips();
}

// Each kind's rectangle, with x 10, y 5, width 6, height 3 in its record.
template <class Table>
void AddHinted(Table& table) {
  auto& record = AddRecord(table);
  record.x = 10;
  record.y = 5;
  record.width = 6;
  // The test is made at compile time, so GaugeRecord needs no height member for this template to
  // build.
  if constexpr (!std::is_same_v<std::decay_t<decltype(record)>, GaugeRecord>) record.height = 3;
  record.hint = "tip";
}

TEST_F(HoverTipsTest, EachKindCountsThePointerInsideItsOwnRectangle) {
  SetCheckBoxHint(1, "");
  const struct {
    const char* kind;
    std::function<void(Layer&)> create;
    // These flags hold where the kinds differ: whether column x + width = 16 still counts as
    // inside, and whether row y + 2 = 7 does. A window, for example, takes column 16 but not row
    // 7.
    bool at_x_plus_width, on_row_y_plus_2;
  } kinds[] = {
      {"radio button", [](Layer& l) { AddHinted(l.radio_buttons); }, false, false},
      {"check box", [](Layer& l) { AddHinted(l.check_boxes); }, false, false},
      {"label", [](Layer& l) { AddHinted(l.labels); }, false, false},
      {"input line", [](Layer& l) { AddHinted(l.input_lines); }, false, false},
      {"push button", [](Layer& l) { AddHinted(l.push_buttons); }, false, true},
      {"list box", [](Layer& l) { AddHinted(l.list_boxes); }, true, true},
      {"gauge", [](Layer& l) { AddHinted(l.gauges); }, false, false},
      {"window", [](Layer& l) { AddHinted(l.windows); }, true, false},
      {"paged list", [](Layer& l) { AddHinted(l.paged_lists); }, true, true},
  };
  const struct {
    int column, row;
    bool (*expected)(bool at_x_plus_width, bool on_row_y_plus_2);
  } points[] = {
      {10, 5, [](bool, bool) { return true; }},
      {15, 5, [](bool, bool) { return true; }},
      {16, 5, [](bool through, bool) { return through; }},
      {9, 5, [](bool, bool) { return false; }},
      {12, 7, [](bool, bool tall) { return tall; }},
      {12, 8, [](bool, bool) { return false; }},
  };
  for (const auto& k : kinds) {
    for (const auto& p : points) {
      // Each point starts with one widget only, so a tip can't come from a kind tried earlier.
      DiscardToolkitState();
      SelectLayer(1);
      k.create(CurrentTables());
      PointerAt(p.column, p.row);
      // If a tip opens, this step runs and ends it by moving the pointer away; if none opens, the
      // step stays in the queue, which is how the two outcomes are told apart.
      ThenInOverlay([] { MoveTo(70, 22); });
      WatchHoverTips();
      const bool shown = Script().steps.empty();  // the step ran only inside a tip
      // A step left over from a point without a tip must go, or it would count against the next
      // point.
      Script().steps.clear();
      EXPECT_EQ(shown, p.expected(k.at_x_plus_width, k.on_row_y_plus_2))
          << k.kind << " at column " << p.column << " row " << p.row;
    }
  }
}

}  // namespace
}  // namespace tabulon::testing
