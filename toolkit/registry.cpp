/*
 * Owns the single registry object and gives checked access to it. Lookups and result values go
 * through CurrentTables, so the same number means a different widget once SelectLayer has switched
 * layers. Freeing everything walks both layers directly instead. The pointer and blank-writing
 * helpers at the end are shared by the widget kinds.
 */
#include "toolkit/registry.h"

#include "console/mouse.h"
#include "console/text_screen.h"

namespace tabulon {
namespace {

RegistryState registry;

// Every kind but windows; of the popup menus slots 1..count, so that the
// clipboard menu in slot 0 stays.
void FreeWidgets(Layer& layer) {
  FreeRecords(layer.radio_buttons);
  FreeRecords(layer.check_boxes);
  FreeRecords(layer.labels);
  FreeRecords(layer.input_lines);
  FreeRecords(layer.push_buttons);
  FreeRecords(layer.list_boxes);
  FreeRecords(layer.gauges);
  FreeRecords(layer.popup_menus);
  FreeRecords(layer.info_boxes);
  FreeRecords(layer.paged_lists);
}

void FreeLayer(Layer& layer) {
  FreeWidgets(layer);
  // FreeRecords starts at slot 1, so the clipboard menu has to be freed by itself.
  platform::HeapDelete(layer.popup_menus.slots[0]);
  // Must run before the windows are freed: that sets their count to 0, and this loop would then
  // free no snapshot.
  for (int n = 1; n <= layer.windows.count; ++n) platform::HeapDelete(layer.window_snapshots[n]);
  FreeRecords(layer.windows);
}

}  // namespace

RegistryState& Registry() { return registry; }

void FreeBothLayers() {
  for (Layer& layer : registry.layers) FreeLayer(layer);
  // Comes after the freeing, since it overwrites the slot pointers. It also sets CurrentLayer to
  // 0, so CurrentTables ends the program until a layer is selected again.
  registry = RegistryState{};
}

// Stores the number unchecked; a bad one ends the program only at the next CurrentTables call.
// References taken earlier still point into the previous layer.
void SelectLayer(std::uint8_t layer) { registry.CurrentLayer = layer; }

Layer& CurrentTables() {
  platform::CheckRange(registry.CurrentLayer, 1, kLayerCount);
  return registry.layers[registry.CurrentLayer - 1];
}

// Numbering starts again at 1 afterwards, and references to the freed records must not be used.
void DisposeAllWidgets() { FreeWidgets(CurrentTables()); }

WidgetRecord& RadioButton(int number) { return RecordAt(CurrentTables().radio_buttons, number); }
WidgetRecord& CheckBox(int number) { return RecordAt(CurrentTables().check_boxes, number); }
LabelRecord& Label(int number) { return RecordAt(CurrentTables().labels, number); }
LabelRecord& InputLine(int number) { return RecordAt(CurrentTables().input_lines, number); }
WidgetRecord& PushButton(int number) { return RecordAt(CurrentTables().push_buttons, number); }
ListBoxRecord& ListBox(int number) { return RecordAt(CurrentTables().list_boxes, number); }
GaugeRecord& Gauge(int number) { return RecordAt(CurrentTables().gauges, number); }
// This table's First is 0, so number 0 passes the range check even when no other menu exists.
PopupMenuRecord& PopupMenu(int number) { return RecordAt(CurrentTables().popup_menus, number); }
InfoBoxRecord& InfoBox(int number) { return RecordAt(CurrentTables().info_boxes, number); }
WidgetRecord& Window(int number) { return RecordAt(CurrentTables().windows, number); }
PagedListRecord& PagedList(int number) { return RecordAt(CurrentTables().paged_lists, number); }

WindowSnapshot& WindowSnapshotOf(int number) {
  Layer& layer = CurrentTables();
  // The snapshots are a plain array without a count of their own, so the windows' count bounds the
  // number.
  platform::CheckRange(number, 1, layer.windows.count);
  WindowSnapshot* snapshot = layer.window_snapshots[number];
  if (snapshot == nullptr) platform::RunError(201);
  return *snapshot;
}

Text80& MenuItem(PopupMenuRecord& menu, int item) {
  // Checked against the slots, not the item count, so that an item can be filled before the count
  // is raised, as CreateClipboardMenus does.
  platform::CheckRange(item, 1, kMenuItemSlots);
  return menu.items[item - 1];
}
Text80& InfoLine(InfoBoxRecord& box, int line) {
  platform::CheckRange(line, 1, kInfoLineSlots);
  return box.lines[line - 1];
}
Text80& ListItem(ListBoxRecord& list, int item) {
  platform::CheckRange(item, 1, kListItemSlots);
  return list.items[item - 1];
}

std::uint8_t& ButtonChoice() { return CurrentTables().ButtonChoice; }
std::uint8_t& RadioChoice() { return CurrentTables().RadioChoice; }
std::uint8_t& LabelChoice() { return CurrentTables().LabelChoice; }
std::uint8_t& CheckState(int box) {
  // The limit is the table size rather than the widget count, so a result can still be read after
  // its widget is disposed.
  platform::CheckRange(box, 1, kWidgetSlots);
  return CurrentTables().CheckState[box - 1];
}
std::uint8_t& MenuChoice(int menu) {
  platform::CheckRange(menu, 0, kWidgetSlots);
  // Indexed without subtracting 1, because slot 0 is the clipboard menu.
  return CurrentTables().MenuChoice[menu];
}
std::uint8_t& ListChoice(int list) {
  platform::CheckRange(list, 1, kWidgetSlots);
  return CurrentTables().ListChoice[list - 1];
}
std::uint8_t& GaugeChoice(int gauge) {
  platform::CheckRange(gauge, 1, kWidgetSlots);
  return CurrentTables().GaugeChoice[gauge - 1];
}
// 16 bits wide, since a line number can reach 4999.
std::uint16_t& PagedChoice(int list) {
  platform::CheckRange(list, 1, kPagedListSlots);
  return CurrentTables().PagedChoice[list - 1];
}

int KindCount(WidgetKind kind) {
  Layer& layer = CurrentTables();
  switch (kind) {
    case WidgetKind::kRadioButton: return layer.radio_buttons.count;
    case WidgetKind::kCheckBox: return layer.check_boxes.count;
    case WidgetKind::kLabel: return layer.labels.count;
    case WidgetKind::kInputLine: return layer.input_lines.count;
    case WidgetKind::kPushButton: return layer.push_buttons.count;
    case WidgetKind::kListBox: return layer.list_boxes.count;
    case WidgetKind::kGauge: return layer.gauges.count;
    case WidgetKind::kWindow: return layer.windows.count;
    case WidgetKind::kPagedList: return layer.paged_lists.count;
  }
  // Reached only for a value outside the enumeration.
  return 0;
}

void ReadPointer() {
  registry.PointerColumn = MouseColumn();
  registry.PointerRow = MouseRow();
}

void ReadPointerRowFirst() {
  registry.PointerRow = MouseRow();
  registry.PointerColumn = MouseColumn();
}

// Blocks while any button is down. Click handlers call it before ReadPointer, so the cell they
// test is where the button was released.
void WaitForRelease() {
  while (MouseButtons() != 0) {
  }
}

// WriteRepeated takes an 8-bit count, so longer runs are split: 600 is written as 255, 255 and 90.
void WriteBlanks(int count) {
  while (count > 0) {
    const int chunk = count > 255 ? 255 : count;
    WriteRepeated(' ', static_cast<std::uint8_t>(chunk));
    count -= chunk;
  }
}

}  // namespace tabulon
