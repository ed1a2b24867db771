// Labels: creation, text replacement within the span, clicks.
#include "tests/toolkit/toolkit_fixture.h"

namespace tabulon::testing {
namespace {

using LabelTest = ToolkitTest;

// The width comes from the creation text, blanks included. Later texts are cut to it or padded
// with blanks, so "12345" in a span of 2 shows "12" and an empty text clears all six cells of
// "abcdef".
TEST_F(LabelTest, SetLabelTextWritesWithinTheSpanFixedAtCreation) {
  const std::string forty(40, ' ');
  const struct {
    std::string created, set, shown;
  } cases[] = {
      {"  ", " M", " M"},
      {"  ", "12345", "12"},
      {forty, "0.", "0." + std::string(38, ' ')},
      {"abcdef", "", "      "},
  };
  for (const auto& c : cases) {
    // The pattern is laid anew because the 40-wide label of the third case also covers column 11,
    // which the fourth case expects untouched.
    FillPattern();
    CreateLabel(5, 3, PString(c.created));
    const int n = CurrentTables().labels.count;
    SetLabelText(static_cast<std::uint8_t>(n), PString(c.set));
    const int width = static_cast<int>(c.created.size());
    EXPECT_EQ(TextAt(5, 3, width), c.shown) << "'" << c.set << "' into '" << c.created << "'";
    EXPECT_EQ(AttrAt(5, 3), 0x70);
    EXPECT_EQ(LoadCell(5 + width, 3), PatternCell(5 + width, 3)) << "nothing past the span";
  }
}

TEST_F(LabelTest, AnEmptyLabelHasNoSpan) {
  FillPattern();
  CreateLabel(5, 3, "");
  SetLabelText(1, "text");
  EXPECT_EQ(LoadCell(5, 3), PatternCell(5, 3));
  PressAt(5, 3);
  Release();
  ClickLabel();
  EXPECT_EQ(LabelChoice(), 0);
}

// From column 1, 90 characters fill row 1 and ten cells of row 2. The 85 new ones are padded to
// 90, so row 2 gets five of them and five blanks.
TEST_F(LabelTest, TextsLongerThan80AreDrawnInFullAndKeptTo80) {
  const std::string long_text = std::string(70, 'a') + std::string(20, 'b');
  CreateLabel(1, 1, PString(long_text));
  EXPECT_EQ(Label(1).width, 90);
  EXPECT_EQ(Label(1).text.size(), 80u);
  EXPECT_EQ(TextAt(1, 2, 10), std::string(10, 'b')) << "the last ten fold onto row 2";
  SetLabelText(1, PString(std::string(85, 'c')));
  EXPECT_EQ(TextAt(1, 2, 10), std::string(5, 'c') + std::string(5, ' '))
      << "the text cut to the width, beyond the record's 80";
}

// The press at (1, 1) lies outside both labels, so the hit must come from the release position. In
// column 13 both labels match and the lower number wins; column 14 belongs to label 2 alone.
TEST_F(LabelTest, AClickRecordsTheFirstLabelUnderTheRelease) {
  CreateLabel(10, 4, "abcd");  // columns 10..13
  CreateLabel(12, 4, "xyz");   // overlaps columns 12..13
  const struct {
    int column, row, choice;
  } cases[] = {{10, 4, 1}, {13, 4, 1}, {14, 4, 2}, {15, 4, 0}, {9, 4, 0}, {11, 5, 0}};
  for (const auto& c : cases) {
    // Cleared so that a 0 afterwards means a miss, not a leftover from the previous case.
    LabelChoice() = 0;
    PressAt(1, 1);
    MoveTo(c.column, c.row);
    Release();
    ClickLabel();
    EXPECT_EQ(LabelChoice(), c.choice) << "column " << c.column << " row " << c.row;
    EXPECT_EQ(Registry().PointerColumn, c.column);
  }
}

}  // namespace
}  // namespace tabulon::testing
