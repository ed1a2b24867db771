// Check boxes: drawing, toggling, clicks and hints.
#include "tests/toolkit/toolkit_fixture.h"

namespace tabulon::testing {
namespace {

using CheckBoxTest = ToolkitTest;

// A box is its label plus four cells: 16 + 4 = 20, a blank, the mark and a blank in one colour,
// then a blank in the label's colour. A cell holds the attribute in its high byte, so 0xF0FB is
// character 0xFB in attribute 0xF0.
TEST_F(CheckBoxTest, TheMarkBoxAndTheLabelHaveTheirColours) {
  CreateCheckBox(3, 19, 1, "Use vivid colors");
  EXPECT_EQ(CheckBox(1).width, 20);
  EXPECT_EQ(LoadCell(3, 19), 0xF020);
  EXPECT_EQ(LoadCell(4, 19), 0xF0FB);
  EXPECT_EQ(LoadCell(5, 19), 0xF020);
  EXPECT_EQ(LoadCell(6, 19), 0x7020);
  EXPECT_EQ(TextAt(7, 19, 16), "Use vivid colors");
  EXPECT_EQ(AttrAt(7, 19), 0x70);
  EXPECT_EQ(CheckState(1), 1);
}

TEST_F(CheckBoxTest, EveryColumnOfTheBoxTogglesItAndTheNextDoesNot) {
  CreateCheckBox(3, 19, 1, "Use vivid colors");  // columns 3..22
  // The rows act in turn on one box, so their order matters: the state starts at 1, column 3
  // clears it, column 22 sets it, three misses keep 1 and column 12 clears it.
  const struct {
    int column, row, state;
  } cases[] = {{3, 19, 0}, {22, 19, 1}, {23, 19, 1}, {2, 19, 1}, {10, 18, 1}, {12, 19, 0}};
  for (const auto& c : cases) {
    ClickAt(c.column, c.row, ClickCheckBox);
    EXPECT_EQ(CheckState(1), c.state) << "column " << c.column << " row " << c.row;
    EXPECT_EQ(CharAt(4, 19), c.state ? 0xFB : ' ');
  }
}

TEST_F(CheckBoxTest, TogglingStoresZeroOrOne) {
  const struct {
    // A state of 5 is kept as given and draws the mark; the first toggle makes it 0 and the second
    // 1, not 5.
    int created, first, second;
  } cases[] = {{0, 1, 0}, {1, 0, 1}, {5, 0, 1}};
  for (const auto& c : cases) {
    CreateCheckBox(3, 18, static_cast<std::uint8_t>(c.created), "x");
    const auto n = CurrentTables().check_boxes.count;
    EXPECT_EQ(CharAt(4, 18), c.created ? 0xFB : ' ');
    EXPECT_EQ(CheckState(n), c.created);
    ToggleCheckBox(n);
    EXPECT_EQ(CheckState(n), c.first);
    ToggleCheckBox(n);
    EXPECT_EQ(CheckState(n), c.second);
    EXPECT_EQ(CheckBox(n).state, c.second);
  }
}

TEST_F(CheckBoxTest, AClickRedrawsOnlyTheMarkOfTheLowerNumberedBox) {
  CreateCheckBox(3, 18, 0, "first");
  CreateCheckBox(6, 18, 0, "second");
  // The labels cover columns 7..11 and 10..15, so a click on column 10 hits both boxes, and the
  // marker survives only if no label is rewritten.
  StoreCell(10, 18, kMarker);  // on the labels of both
  ClickAt(10, 18, ClickCheckBox);
  EXPECT_EQ(CheckState(1), 1);
  EXPECT_EQ(CheckState(2), 0);
  EXPECT_EQ(LoadCell(10, 18), kMarker);
}

TEST_F(CheckBoxTest, HintsAreKeptTo80Characters) {
  CreateCheckBox(3, 18, 0, "x");
  EXPECT_TRUE(CheckBox(1).hint.empty());
  SetCheckBoxHint(1, PString(std::string(90, 'h')));
  EXPECT_EQ(CheckBox(1).hint.size(), 80u);
}

}  // namespace
}  // namespace tabulon::testing
