// Layers, tables, disposal and the table rule (fault 201).
#include "tests/toolkit/toolkit_fixture.h"

namespace tabulon::testing {
namespace {

using RegistryTest = ToolkitTest;

// The layer must be empty beforehand: the menu item and the information line are added to number 1
// of their tables.
void CreateOneOfEach() {
  CreateWindow(1, 1, 45, 20, 1, "Tabulon");
  CreateLabel(3, 3, "ab");
  CreatePushButton(3, 5, 0, "7");
  CreateCheckBox(3, 18, 1, "Use vivid colors");
  CreatePopupMenu();
  AddMenuItem(1, "Restart Program");
  CreateInfoBox();
  AddInfoLine(1, "Tabulon");
}

TEST_F(RegistryTest, DisposalFreesEveryKindButWindowsAndKeepsResultsAndClipboardMenus) {
  // Taken before anything is created, so the final comparison covers every record and the window's
  // saved screen.
  const std::size_t heap_before = platform::Runtime().heap_used;
  CreateOneOfEach();
  // The planted results do not match the widgets: there is no button 9, label 2 or menu item 4. If
  // disposal reset or recomputed them, the checks below would show it.
  ButtonChoice() = 9;
  LabelChoice() = 2;
  CheckState(1) = 1;
  MenuChoice(1) = 4;
  DisposeAllWidgets();
  const Layer& layer = CurrentTables();
  EXPECT_EQ(layer.labels.count + layer.push_buttons.count + layer.check_boxes.count +
                layer.popup_menus.count + layer.info_boxes.count, 0);
  EXPECT_EQ(layer.labels.slots[1], nullptr);
  // Windows need their own DisposeWindows call, so the heap is compared only after both disposals.
  EXPECT_EQ(layer.windows.count, 1);
  // Menu 0 lies outside the numbered slots, so it can still be addressed although the popup menu
  // count is now 0.
  EXPECT_EQ(PopupMenu(0).item_count, 4) << "the clipboard menu stays";
  EXPECT_EQ(ButtonChoice(), 9);
  EXPECT_EQ(LabelChoice(), 2);
  EXPECT_EQ(CheckState(1), 1);
  EXPECT_EQ(MenuChoice(1), 4);
  DisposeWindows();
  EXPECT_EQ(platform::Runtime().heap_used, heap_before) << "records and the snapshot went back to the heap";
  CreateLabel(1, 1, "x");
  EXPECT_EQ(CurrentTables().labels.count, 1) << "numbering starts again at 1";
}

TEST_F(RegistryTest, DisposingAnEmptyLayerChangesNothing) {
  const std::vector<std::uint8_t> screen = Screen();
  const std::size_t heap = platform::Runtime().heap_used;
  DisposeAllWidgets();
  // The second call meets tables the first has just gone through, so repeated disposal must free
  // nothing twice.
  DisposeAllWidgets();
  EXPECT_EQ(platform::Runtime().heap_used, heap);
  EXPECT_EQ(Screen(), screen);
  EXPECT_EQ(PopupMenu(0).items[0], "Cut");
}

TEST_F(RegistryTest, EachLayerHasItsOwnTablesAndDisposal) {
  CreateLabel(3, 3, "one");
  // SelectLayer changes which tables CurrentTables and the creation calls use. Disposal on layer 2
  // must therefore leave the label of layer 1 with its number and text.
  SelectLayer(2);
  EXPECT_EQ(CurrentTables().labels.count, 0);
  CreateLabel(5, 5, "two");
  DisposeAllWidgets();
  SelectLayer(1);
  EXPECT_EQ(CurrentTables().labels.count, 1);
  EXPECT_EQ(Label(1).text, "one");
}

// The table rule, once for each kind of table.
struct RangeCase {
  const char* what;
  // Runs inside FaultOf, which returns the fault number the call raised, or 0 if it raised none.
  std::function<void()> call;
};

TEST_F(RegistryTest, AddressingOutsideATableIsFault201) {
  // With one label, number 2 is the first beyond the count. The other numbered tables stay empty,
  // so there even number 1 is outside; the result arrays and menu items are tried one past their
  // fixed sizes instead.
  CreateLabel(1, 1, "x");
  const RangeCase cases[] = {
      {"label 0", [] { Label(0); }},
      {"label above the count", [] { SetLabelText(2, "y"); }},
      {"radio button in an empty table", [] { RadioButton(1); }},
      {"check box", [] { ToggleCheckBox(1); }},
      {"input line", [] { InputLine(1); }},
      {"push button", [] { DrawPushButtons(1); }},
      {"list box", [] { ListBox(1); }},
      {"gauge", [] { Gauge(1); }},
      {"popup menu above the count", [] { RunPopupMenu(1); }},
      {"information box", [] { ShowInfoBox(1); }},
      {"window", [] { RedrawMovedWindow(1); }},
      {"paged list", [] { PagedList(1); }},
      {"check state 31", [] { CheckState(31); }},
      {"menu choice 31", [] { MenuChoice(31); }},
      {"paged choice 6", [] { PagedChoice(6); }},
      {"menu item 26", [] { MenuItem(PopupMenu(0), 26); }},
      {"layer 0", [] { SelectLayer(0); Label(1); }},
      {"layer 3", [] { SelectLayer(3); DisposeAllWidgets(); }},
  };
  for (const RangeCase& c : cases) {
    // The layer cases leave an invalid layer selected. Without this line, the next case would
    // fault because of the layer and not because of its own call.
    SelectLayer(1);
    EXPECT_EQ(FaultOf(c.call), 201) << c.what;
  }
}

TEST_F(RegistryTest, CreatingBeyondATablesSlotsIsFault201) {
  // Each loop asks for one more than the table holds. A fault on an earlier pass would also give
  // 201, so the test of the last slot below is needed to show that the limit is not lower.
  const RangeCase cases[] = {
      {"31st label", [] { for (int i = 0; i < 31; ++i) CreateLabel(1, 1, "x"); }},
      {"31st push button", [] { for (int i = 0; i < 31; ++i) CreatePushButton(1, 1, 0, "x"); }},
      {"31st check box", [] { for (int i = 0; i < 31; ++i) CreateCheckBox(1, 1, 0, "x"); }},
      {"31st popup menu", [] { for (int i = 0; i < 31; ++i) CreatePopupMenu(); }},
      {"31st information box", [] { for (int i = 0; i < 31; ++i) CreateInfoBox(); }},
      {"6th window", [] { for (int i = 0; i < 6; ++i) CreateWindow(1, 1, 10, 5, 1, "w"); }},
      {"26th menu item", [] { CreatePopupMenu(); for (int i = 0; i < 26; ++i) AddMenuItem(1, "i"); }},
      {"26th info line", [] { CreateInfoBox(); for (int i = 0; i < 26; ++i) AddInfoLine(1, "l"); }},
  };
  for (const RangeCase& c : cases) {
    EXPECT_EQ(FaultOf(c.call), 201) << c.what;
    // The tables are full after a case. Clearing them lets the next case count from 1, and the
    // ones that add to menu or box 1 then use the one they have just created.
    DiscardToolkitState();
    SelectLayer(1);
  }
}

TEST_F(RegistryTest, AFullTableStillTakesItsLastSlot) {
  for (int i = 0; i < 30; ++i) CreatePushButton(1, 1, 0, "x");
  for (int i = 0; i < 5; ++i) CreateWindow(1, 1, 10, 5, 1, "w");
  CreatePopupMenu();
  for (int i = 0; i < 25; ++i) AddMenuItem(1, "i");
  EXPECT_EQ(CurrentTables().push_buttons.count, 30);
  EXPECT_EQ(CurrentTables().windows.count, 5);
  EXPECT_EQ(PopupMenu(1).item_count, 25);
}

TEST_F(RegistryTest, HeapExhaustionIsFault203) {
  // The limit is set relative to current use, leaving 1000 bytes free. The window table has room,
  // so the fault is 203 and not 201; the snapshot needs 80 * 25 cells of 2 bytes, 4000 in all.
  platform::SetHeapLimit(platform::Runtime().heap_used + 1000);
  EXPECT_EQ(FaultOf([] { CreateWindow(1, 1, 10, 5, 1, "w"); }), 203) << "the 4000-byte snapshot does not fit";
}

}  // namespace
}  // namespace tabulon::testing
