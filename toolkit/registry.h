// The widget registry: two layers of fixed per-kind tables of heap records,
// the per-layer result values that click handlers leave for the program, and
// the toolkit's copy of the pointer cell.
//
// A widget is named by kind and number; its number is its slot, which is its
// rank of creation among the widgets of its kind in the layer. Every
// operation works on the tables of CurrentLayer only.
//
// Table rule: valid widget numbers are 1 to the layer's count (popup menus 0
// to the count); any other number, creating beyond a table's slots, and any
// current layer other than 1 or 2 end the program with RunError(201) at the
// access. Freed slots are nulled, so nothing can reach a freed record.
#pragma once

#include <cstdint>

#include "platform/pstring.h"
#include "platform/memory.h"
#include "platform/runtime.h"

namespace tabulon {

inline constexpr int kLayerCount = 2;
inline constexpr int kWidgetSlots = 30;     // every kind but windows and paged lists
inline constexpr int kWindowSlots = 5;
inline constexpr int kPagedListSlots = 5;
inline constexpr int kMenuItemSlots = 25;
inline constexpr int kInfoLineSlots = 25;
inline constexpr int kListItemSlots = 25;
inline constexpr int kScreenCells = platform::kScreenColumns * platform::kScreenRows;

// Radio buttons, check boxes, push buttons and windows. What width, height
// and state mean depends on the kind.
struct WidgetRecord {
  std::uint8_t x = 0;       // column of the left edge, 1-based
  std::uint8_t y = 0;       // row of the top edge, 1-based
  std::uint8_t width = 0;
  std::uint8_t height = 0;
  std::uint8_t state = 0;
  Text80 text;              // label, caption or title
  Text80 hint;              // hover tip text; empty shows no tip
};

// Labels and input lines.
struct LabelRecord {
  std::uint8_t x = 0;
  std::uint8_t y = 0;
  std::uint8_t width = 0;
  std::uint8_t height = 0;
  Text80 text;
  Text80 hint;
};

struct PopupMenuRecord {
  std::uint8_t x = 0;            // box's left column; set when the menu opens, then clamped
  std::uint8_t y = 0;            // box's top row; likewise
  std::uint8_t width = 0;        // length of the longest item added
  std::uint8_t item_count = 0;   // 0..25
  std::uint16_t highlight = 0;   // highlighted item, 0 none
  Text80 items[kMenuItemSlots];  // items 1..25 at 0..24; an empty item is a separator
};

struct InfoBoxRecord {
  std::uint8_t x = 0;
  std::uint8_t y = 0;
  std::uint8_t width = 0;        // length of the longest line added
  std::uint8_t line_count = 0;   // 0..25
  Text80 lines[kInfoLineSlots];  // lines 1..25 at 0..24
};

struct ListBoxRecord {
  std::uint8_t x = 0;
  std::uint8_t y = 0;
  std::uint8_t width = 0;         // the box spans columns x to x + width
  std::uint8_t height = 0;        // the box spans rows y to y + height - 1
  std::uint16_t selected = 0;     // selected item, 1..item_count
  std::uint16_t item_count = 0;   // 0..25, at most height
  Text80 items[kListItemSlots];   // item k on row y + k - 1, at index k - 1
  Text80 hint;
};

struct GaugeRecord {
  std::uint8_t x = 0;         // decrease cell; the bar starts at x + 1
  std::uint8_t y = 0;
  std::uint8_t width = 0;     // bar cells x + 1 .. x + width; increase cell x + width + 1
  std::uint8_t reserved = 0;  // not read by the toolkit
  std::uint8_t maximum = 0;   // at least 1
  std::uint8_t value = 0;     // 1..maximum
  Text80 hint;
};

struct PagedListRecord {
  std::uint8_t x = 0;
  std::uint8_t y = 0;
  std::uint8_t width = 0;          // the list spans columns x to x + width
  std::uint8_t height = 0;         // rows y .. y + height - 2 text, row y + height - 1 scroll row
  std::int32_t selected_row = 0;   // 1..height - 1, within the visible page
  std::int32_t line_count = 0;     // 0..4999
  std::int32_t view_page = 0;      // 1..page_count
  std::int32_t page_count = 0;     // at least 1
  Text80 hint;
};

// A window's copy of the whole screen at its creation, column by column:
// the cell of column c, row r is element (c - 1) * 25 + (r - 1).
struct WindowSnapshot {
  std::uint16_t cells[kScreenCells] = {};
};

// One table of slot pointers with its 8-bit count. Slot index = widget
// number; First is 0 for the popup menus (slot 0: the clipboard menu, not
// counted) and 1 for every other kind (index 0 unused).
template <class Record, int Slots, int First = 1>
struct WidgetTable {
  Record* slots[Slots + 1] = {};
  std::uint8_t count = 0;
};

struct Layer {
  WidgetTable<WidgetRecord, kWidgetSlots> radio_buttons;
  WidgetTable<WidgetRecord, kWidgetSlots> check_boxes;
  WidgetTable<LabelRecord, kWidgetSlots> labels;
  WidgetTable<LabelRecord, kWidgetSlots> input_lines;
  WidgetTable<WidgetRecord, kWidgetSlots> push_buttons;
  WidgetTable<ListBoxRecord, kWidgetSlots> list_boxes;
  WidgetTable<GaugeRecord, kWidgetSlots> gauges;
  WidgetTable<PopupMenuRecord, kWidgetSlots, 0> popup_menus;
  WidgetTable<InfoBoxRecord, kWidgetSlots> info_boxes;
  WidgetTable<WidgetRecord, kWindowSlots> windows;
  WindowSnapshot* window_snapshots[kWindowSlots + 1] = {};  // beside windows' slots
  WidgetTable<PagedListRecord, kPagedListSlots> paged_lists;

  // Result values; disposal leaves them alone. Index = slot number - 1,
  // except MenuChoice, indexed by the menu's slot 0..30.
  std::uint8_t ButtonChoice = 0;  // clicked button n, or n + 128 when highlighted by hovering
  std::uint8_t RadioChoice = 0;
  std::uint8_t LabelChoice = 0;
  std::uint8_t CheckState[kWidgetSlots] = {};
  std::uint8_t MenuChoice[kWidgetSlots + 1] = {};
  std::uint8_t ListChoice[kWidgetSlots] = {};
  std::uint8_t GaugeChoice[kWidgetSlots] = {};
  std::uint16_t PagedChoice[kPagedListSlots] = {};
};

struct RegistryState {
  std::uint8_t CurrentLayer = 0;   // 1 or 2 once the toolkit has started
  std::uint8_t PointerColumn = 0;  // pointer cell at the last test, 1-based
  std::uint8_t PointerRow = 0;
  Layer layers[kLayerCount];
};

RegistryState& Registry();

// Frees every record of both layers (clipboard menus and windows included)
// through the heap and puts the registry back to its state at program start.
void FreeBothLayers();

void SelectLayer(std::uint8_t layer);
// The current layer's tables; RunError(201) unless CurrentLayer is 1 or 2.
Layer& CurrentTables();
// Frees the current layer's widgets of every kind but windows; slot 0 of the
// popup menus stays; result values stay.
void DisposeAllWidgets();

// Creating: the record of the next slot of a table, allocated from the heap;
// RunError(201) when the table is full.
template <class Record, int Slots, int First>
Record& AddRecord(WidgetTable<Record, Slots, First>& table) {
  if (table.count >= Slots) platform::RunError(201);
  Record* record = platform::HeapNew<Record>();
  table.count = static_cast<std::uint8_t>(table.count + 1);
  table.slots[table.count] = record;
  return *record;
}

// Addressing: slot `number` of a table; RunError(201) unless First <= number
// <= count and the slot holds a record.
template <class Record, int Slots, int First>
Record& RecordAt(WidgetTable<Record, Slots, First>& table, int number) {
  platform::CheckRange(number, First, table.count);
  Record* record = table.slots[number];
  if (record == nullptr) platform::RunError(201);
  return *record;
}

// Frees slots 1 to count, nulls them and sets the count to 0.
template <class Record, int Slots, int First>
void FreeRecords(WidgetTable<Record, Slots, First>& table) {
  for (int n = 1; n <= table.count; ++n) platform::HeapDelete(table.slots[n]);
  table.count = 0;
}

// The current layer's widget `number` of each kind (the table rule applies).
WidgetRecord& RadioButton(int number);
WidgetRecord& CheckBox(int number);
LabelRecord& Label(int number);
LabelRecord& InputLine(int number);
WidgetRecord& PushButton(int number);
ListBoxRecord& ListBox(int number);
GaugeRecord& Gauge(int number);
PopupMenuRecord& PopupMenu(int number);  // 0 is the clipboard menu
InfoBoxRecord& InfoBox(int number);
WidgetRecord& Window(int number);
WindowSnapshot& WindowSnapshotOf(int number);
PagedListRecord& PagedList(int number);

// Items and lines 1..25 of a record (RunError(201) outside).
Text80& MenuItem(PopupMenuRecord& menu, int item);
Text80& InfoLine(InfoBoxRecord& box, int line);
Text80& ListItem(ListBoxRecord& list, int item);

// The current layer's result values (RunError(201) for a slot outside the table).
std::uint8_t& ButtonChoice();
std::uint8_t& RadioChoice();
std::uint8_t& LabelChoice();
std::uint8_t& CheckState(int box);    // 1..30
std::uint8_t& MenuChoice(int menu);   // 0..30
std::uint8_t& ListChoice(int list);   // 1..30
std::uint8_t& GaugeChoice(int gauge); // 1..30
std::uint16_t& PagedChoice(int list); // 1..5

// The kinds that carry hints, in the order the hover sweep visits them.
enum class WidgetKind : std::uint8_t {
  kRadioButton,
  kCheckBox,
  kLabel,
  kInputLine,
  kPushButton,
  kListBox,
  kGauge,
  kWindow,
  kPagedList,
};
inline constexpr int kHintedKinds = 9;
int KindCount(WidgetKind kind);  // the current layer's count of the kind

// Pointer reads: each stores the cell in PointerColumn and PointerRow.
void ReadPointer();          // MouseColumn, then MouseRow
void ReadPointerRowFirst();  // MouseRow, then MouseColumn
// Polls until MouseButtons reports no button pressed.
void WaitForRelease();
// The click handler of a one-row kind (check boxes, radio buttons, labels):
// waits for the release, reads the pointer and returns the first widget of
// `table`, in number order, on whose row the pointer rests within its width;
// 0 for none.
template <class Record>
int ReleasedOnOneRowWidget(WidgetTable<Record, kWidgetSlots>& table) {
  WaitForRelease();
  ReadPointer();
  const int c = Registry().PointerColumn, r = Registry().PointerRow;
  for (int n = 1; n <= table.count; ++n) {
    const Record& widget = RecordAt(table, n);
    if (widget.y == r && widget.x <= c && c < widget.x + widget.width) return n;
  }
  return 0;
}

// Writes `count` blanks at the write position; nothing for count <= 0.
void WriteBlanks(int count);
// A computed screen value as an 8-bit field stores it (wrapping).
constexpr std::uint8_t Byte(int value) { return static_cast<std::uint8_t>(value); }
// A computed window bound, kept within a byte instead of wrapping; the text
// screen skips every cell off the 80 x 25 page.
constexpr std::uint8_t Bound(int value) {
  return static_cast<std::uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

}  // namespace tabulon
