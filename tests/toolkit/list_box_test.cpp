// List boxes: creation and items, the drawing and its selection bar, clicks.
#include <string>

#include "tests/toolkit/toolkit_fixture.h"

namespace tabulon::testing {
namespace {

using ListBoxTest = ToolkitTest;

// Items go in the order given and number from 1, so the nth caption lands on the nth row of the
// box.
void AddItems(std::uint8_t list, std::initializer_list<const char*> items) {
  for (const char* item : items) AddListItem(list, item);
}

TEST_F(ListBoxTest, TheBoxShowsItsItemsAndBarsTheSelection) {
  FillPattern();
  // A box covers w + 1 columns: x = 20 with width 9 ends at column 29, ten cells a row.
  CreateListBox(20, 5, 9, 4);  // columns 20..29, rows 5..8
  EXPECT_EQ(LoadCell(20, 5), 0xF0FF);
  EXPECT_EQ(LoadCell(29, 8), 0xF0FF);
  EXPECT_EQ(LoadCell(30, 5), PatternCell(30, 5));
  EXPECT_EQ(LoadCell(20, 9), PatternCell(20, 9));
  EXPECT_EQ(ListChoice(1), 0);

  // The first item added to an empty box becomes the selection, and adding the second leaves it
  // there.
  AddItems(1, {"Apple", "Banana"});
  EXPECT_EQ(ListBox(1).selected, 1);
  EXPECT_EQ(ListChoice(1), 1);
  EXPECT_EQ(TextAt(20, 5, 10), "Apple     ");
  EXPECT_EQ(AttrAt(20, 5), 0xBF);
  EXPECT_EQ(AttrAt(29, 5), 0xBF);
  EXPECT_EQ(TextAt(20, 6, 6), "Banana");
  EXPECT_EQ(AttrAt(20, 6), 0xF0);
  // Only the bar is padded with blanks. An unselected row keeps the box's FFh cells after its
  // text, here from column 26, just past the six letters of "Banana".
  EXPECT_EQ(LoadCell(26, 6), 0xF0FF);
  EXPECT_EQ(LoadCell(20, 9), PatternCell(20, 9));
}

TEST_F(ListBoxTest, CreationAndItemsKeepTheLimits) {
  EXPECT_EQ(FaultOf([] { CreateListBox(1, 1, 80, 3); }), 201);
  EXPECT_EQ(FaultOf([] { CreateListBox(1, 1, 9, 0); }), 201);
  EXPECT_EQ(FaultOf([] { CreateListBox(1, 1, 9, 26); }), 201);
  // The refused calls leave no record behind, so this box is number 1 and its width of 4 sets the
  // item limits tested next.
  EXPECT_EQ(FaultOf([] { CreateListBox(1, 1, 4, 2); }), 0);
  EXPECT_EQ(FaultOf([] { AddListItem(1, "12345"); }), 0);  // w + 1 characters
  EXPECT_EQ(FaultOf([] { AddListItem(1, "123456"); }), 201);
  EXPECT_EQ(FaultOf([] { AddListItem(1, "b"); }), 0);
  EXPECT_EQ(FaultOf([] { AddListItem(1, "c"); }), 201);  // more items than rows
  // Both refused items left the count alone: only "12345" and "b" are stored.
  EXPECT_EQ(ListBox(1).item_count, 2);
  EXPECT_EQ(FaultOf([] { CreateListBox(1, 1, 79, 25); }), 0);
  EXPECT_EQ(FaultOf([] {
              for (int n = 0; n < 25; ++n) AddListItem(2, "i");
            }),
            0);
}

TEST_F(ListBoxTest, AnItemAsWideAsTheBoxFillsItsRowWithoutBlanks) {
  CreateListBox(20, 5, 4, 3);
  AddItems(1, {"12345"});
  // Width 4 covers columns 20 to 24, so the marker sits one cell past the box and shows whether a
  // full row spills over.
  StoreCell(25, 5, kMarker);
  DrawListBox(1);
  EXPECT_EQ(TextAt(20, 5, 5), "12345");
  EXPECT_EQ(AttrAt(24, 5), 0xBF);
  EXPECT_EQ(LoadCell(25, 5), kMarker);
}

// Only a program writing the record makes such a selection; no bar lands
// off the box's item rows.
TEST_F(ListBoxTest, ASelectionOutsideTheItemRowsDrawsNoBar) {
  CreateListBox(20, 5, 9, 3);
  AddItems(1, {"a", "b"});
  // With two items on rows 5 and 6, 0 is below the range, 3 is an empty row of the box, 4 would
  // land on row 8 just under it, and 26 on row 30.
  const int selections[] = {0, 3, 4, 26, 300};
  for (int s : selections) {
    ListBox(1).selected = static_cast<std::uint16_t>(s);
    StoreCell(20, 8, kMarker);
    DrawListBox(1);
    for (int r = 5; r <= 7; ++r) EXPECT_EQ(AttrAt(20, r), 0xF0) << "selected " << s << " row " << r;
    EXPECT_EQ(LoadCell(20, 8), kMarker) << "selected " << s;
    // ListChoice gives only the low byte of the 16-bit selection: 300 reads as 300 - 256 = 44.
    EXPECT_EQ(ListChoice(1), s & 0xFF);
  }
}

TEST_F(ListBoxTest, ClicksSelectItemRowsOnlyThroughTheLastColumn) {
  CreateListBox(20, 5, 9, 10);  // columns 20..29, rows 5..14
  AddItems(1, {"a", "b", "c", "d"});
  const struct {
    // The cases build on each other. After (20, 8) selects item 4, each miss must leave 4 in
    // place: beside the box, above it, or on its empty rows 9 and 14. The last case shows that the
    // box still takes clicks.
    int column, row, selected;
  } cases[] = {{29, 6, 2}, {20, 8, 4}, {30, 5, 4}, {19, 5, 4}, {25, 9, 4}, {25, 14, 4}, {25, 4, 4}, {21, 5, 1}};
  for (const auto& c : cases) {
    ClickAt(c.column, c.row, ClickListBox);
    EXPECT_EQ(ListBox(1).selected, c.selected) << "column " << c.column << " row " << c.row;
    EXPECT_EQ(ListChoice(1), c.selected);
    EXPECT_EQ(AttrAt(20, 4 + c.selected), 0xBF);
  }
}

TEST_F(ListBoxTest, ClickingTheSelectedItemDoesNotRedraw) {
  CreateListBox(20, 5, 9, 3);
  AddItems(1, {"a", "b"});
  // The marker is on item 2's row, past its text, so a redraw of the list would replace it.
  StoreCell(28, 6, kMarker);
  ClickAt(22, 5, ClickListBox);
  EXPECT_EQ(LoadCell(28, 6), kMarker);
  ClickAt(22, 6, ClickListBox);
  EXPECT_EQ(LoadCell(28, 6), 0xBF20);
}

// An empty row of the first box passes the click on to the next box.
TEST_F(ListBoxTest, RowsBelowTheItemsPassTheClickOn) {
  CreateListBox(20, 5, 9, 6);
  AddItems(1, {"a", "b"});
  CreateListBox(22, 5, 9, 6);
  AddItems(2, {"1", "2", "3", "4"});
  // Column 24 lies in both boxes. Row 6 holds item 2 of the first box, which takes the click, so
  // the second keeps its initial selection.
  ClickAt(24, 6, ClickListBox);
  EXPECT_EQ(ListBox(1).selected, 2);
  EXPECT_EQ(ListBox(2).selected, 1);
  ClickAt(24, 8, ClickListBox);
  EXPECT_EQ(ListBox(1).selected, 2);
  EXPECT_EQ(ListBox(2).selected, 4);
}

TEST_F(ListBoxTest, HintsAreKeptTo80Characters) {
  CreateListBox(20, 5, 9, 3);
  EXPECT_TRUE(ListBox(1).hint.empty());
  // An overlong hint is cut and stored, unlike an overlong item, which faults.
  SetListBoxHint(1, PString(std::string(90, 'h')));
  EXPECT_EQ(ListBox(1).hint.size(), 80u);
}

}  // namespace
}  // namespace tabulon::testing
