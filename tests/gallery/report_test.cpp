// The gallery's result line in process: what ReportChanges names for result
// values that the records cannot back.
#include "gallery/gallery.h"
#include "tests/toolkit/toolkit_fixture.h"

namespace tabulon::testing {
namespace {

using ReportTest = ToolkitTest;

// A selection past the 25 item slots, written into the record: the report
// gives its number and reads no text beyond the items.
TEST_F(ReportTest, AListChoicePastTheItemSlotsIsReportedByNumberOnly) {
  CreateListBox(24, 9, 14, 6);
  AddListItem(kFruitList, "Apple");
  SetListBoxHint(kFruitList, "the hint");
  SeenValues seen;
  ReportChanges(seen);
  ListBox(kFruitList).item_count = 26;
  ListBox(kFruitList).selected = 26;
  DrawListBox(kFruitList);
  EXPECT_EQ(ReportChanges(seen).Str(), "List item 26");
}

}  // namespace
}  // namespace tabulon::testing
