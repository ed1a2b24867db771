/*
 * Draws text-mode windows over the current screen and moves them cell by cell while the mouse
 * button is held. Creating a window saves the whole screen before anything is painted, and that
 * copy later supplies the background a move uncovers. DragWindow finds the window whose title row
 * is under the pointer, captures its cells once, then loops: each pass rereads the pointer, clamps
 * the new position and redraws if it changed. The captured image, the position before the step and
 * the grab offset live in one shared state, so they describe one drag at a time.
 */
#include "toolkit/window.h"

#include <algorithm>

#include "console/mouse.h"
#include "console/screen_stack.h"
#include "console/text_screen.h"
#include "platform/memory.h"
#include "toolkit/colors.h"

namespace tabulon {
namespace {

WindowState window_state;

using platform::kScreenColumns;
using platform::kScreenRows;
constexpr std::uint8_t kFixedWindow = 2;

// Element of a column-by-column 80 x 25 buffer; null off the page, so that
// a window larger than the screen never reaches past the buffer.
template <class Cell>
Cell* CellAt(Cell* cells, int column, int row) {
  if (column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows) return nullptr;
  // Coordinates count from 1 and rows run fastest: column 3, row 2 is element 2 * 25 + 1 = 51.
  return &cells[(column - 1) * kScreenRows + (row - 1)];
}

void CaptureDragImage(const WidgetRecord& window) {
  // Both bounds are inclusive because a window covers width + 1 columns and height + 1 rows.
  for (int c = window.x; c <= window.x + window.width; ++c) {
    for (int r = window.y; r <= window.y + window.height; ++r) {
      std::uint16_t* element = CellAt(window_state.DragImage, c - window.x + 1, r - window.y + 1);
      if (element) *element = LoadCell(c, r);
    }
  }
}

void RestoreFromSnapshot(const WindowSnapshot& snapshot, int left, int right, int top, int bottom) {
  for (int c = left; c <= right; ++c) {
    for (int r = top; r <= bottom; ++r) {
      // The snapshot is indexed by screen position, unlike the drag image, which is indexed from
      // the window's own corner.
      const std::uint16_t* saved = CellAt(snapshot.cells, c, r);
      if (saved) StoreCell(c, r, *saved);
    }
  }
}

template <class Table>
void ShiftTable(Table& table, int dx, int dy) {
  for (int n = 1; n <= table.count; ++n) {
    auto& record = RecordAt(table, n);
    record.x = Byte(record.x + dx);
    record.y = Byte(record.y + dy);
  }
}

// Every kind but popup menus, information boxes and windows moves along.
void ShiftWidgets(int dx, int dy) {
  Layer& layer = CurrentTables();
  ShiftTable(layer.radio_buttons, dx, dy);
  ShiftTable(layer.check_boxes, dx, dy);
  ShiftTable(layer.labels, dx, dy);
  ShiftTable(layer.input_lines, dx, dy);
  ShiftTable(layer.push_buttons, dx, dy);
  ShiftTable(layer.list_boxes, dx, dy);
  ShiftTable(layer.gauges, dx, dy);
  ShiftTable(layer.paged_lists, dx, dy);
}

// One step of the drag loop: follows a moved pointer, stopping at the
// screen's edges. The clamps are computed signed, so that a window taller or
// wider than the screen starts at row or column 1 instead of wrapping.
void FollowPointer(std::uint8_t number, WidgetRecord& window) {
  // Taken before ReadPointer, which replaces the registry's pointer position.
  const int prior_column = Registry().PointerColumn;
  const int prior_row = Registry().PointerRow;
  ReadPointer();
  // RedrawMovedWindow measures the move from these, so they must be stored before the record
  // changes.
  window_state.OldX = window.x;
  window_state.OldY = window.y;
  const int column = Registry().PointerColumn;
  const int row = Registry().PointerRow;
  if (column == prior_column && row == prior_row) return;
  int x = Byte(column - window_state.GrabOffset);
  int y = row;
  // With height 10 and the pointer on row 20, 30 exceeds 25 and the window starts at row 15.
  if (y + window.height > kScreenRows) y = std::max(1, kScreenRows - window.height);
  if (x + window.width > kScreenColumns) x = std::max(1, kScreenColumns - window.width);
  // Must follow the right-edge clamp: with offset 5 and column 3 the subtraction wraps to 254,
  // which that clamp would leave at the right edge.
  if (column <= window_state.GrabOffset) x = 1;
  if (y == 0) y = 1;
  window.x = Byte(x);
  window.y = Byte(y);
  // A pointer pushing on past an edge leaves the clamped position unchanged, so nothing is
  // repainted.
  if (window.x != window_state.OldX || window.y != window_state.OldY) RedrawMovedWindow(number);
}

void DragOne(std::uint8_t number) {
  WidgetRecord& window = Window(number);
  // Hidden so that the pointer does not end up in the captured cells.
  MouseHide();
  CaptureDragImage(window);
  MouseShow();
  window_state.GrabOffset = Byte(Registry().PointerColumn - window.x);
  do {
    FollowPointer(number, window);
  } while (MouseButtons() == 1);
}

}  // namespace

WindowState& Windows() { return window_state; }

void CreateWindow(std::uint8_t x, std::uint8_t y, std::uint8_t width, std::uint8_t height,
                  std::uint8_t state, const PString& title) {
  Layer& layer = CurrentTables();
  WidgetRecord& window = AddRecord(layer.windows);
  // Indexed by the count after AddRecord, so record and snapshot share one number.
  WindowSnapshot*& snapshot = layer.window_snapshots[layer.windows.count];
  snapshot = platform::HeapNew<WindowSnapshot>();
  PString kept = title;
  // A title as long as the window keeps width - 1 characters; width 0 keeps none.
  if (kept.size() >= width) kept.Truncate(width == 0 ? 0 : width - 1u);
  window.x = x;
  window.y = y;
  window.width = width;
  window.height = height;
  window.state = state;
  window.text = kept;
  PushScreen();
  for (int c = 1; c <= kScreenColumns; ++c) {
    for (int r = 1; r <= kScreenRows; ++r) *CellAt(snapshot->cells, c, r) = LoadCell(c, r);
  }
  // For x 10, y 5, width 20 and height 8 the body fills columns 10 to 30, rows 6 to 13. The title
  // row comes second so that its colours and bounds are in force when the text is written.
  SelectColors(Colors().WindowBody);
  SetWindowBounds(x, Bound(y + 1), Bound(x + width), Bound(y + height));
  ClearWindow();
  SelectColors(Colors().WindowTitle);
  SetWindowBounds(x, y, Bound(x + width), y);
  ClearWindow();
  WriteText(window.text);
  SetWholeScreenWindow();
}

void DragWindow() {
  ReadPointer();
  const Layer& layer = CurrentTables();
  for (int n = 1; n <= layer.windows.count; ++n) {
    const WidgetRecord& window = Window(n);
    // Read again for each window, since a drag updates the pointer position.
    const int column = Registry().PointerColumn;
    if (window.y == Registry().PointerRow && window.x <= column && column <= window.x + window.width &&
        window.state != kFixedWindow) {
      DragOne(Byte(n));
    }
  }
}

void RedrawMovedWindow(std::uint8_t number) {
  const WidgetRecord& window = Window(number);
  const WindowSnapshot& snapshot = WindowSnapshotOf(number);
  const int x = window.x, y = window.y, w = window.width, h = window.height;
  const int old_x = window_state.OldX, old_y = window_state.OldY;
  MouseHide();
  for (int i = 1; i <= w + 1; ++i) {
    for (int j = 1; j <= h + 1; ++j) {
      const std::uint16_t* element = CellAt(window_state.DragImage, i, j);
      if (element) StoreCell(x + i - 1, y + j - 1, *element);
    }
  }
  // The strips lie outside the window's new rectangle, so they never overwrite the image just
  // painted. Moving from x 10 to 13 restores columns 10 to 12; with width 20, moving from 10 to 7
  // restores columns 28 to 30. A diagonal move restores one strip for each axis.
  if (x > old_x) RestoreFromSnapshot(snapshot, old_x, x - 1, old_y, old_y + h);
  if (x < old_x) RestoreFromSnapshot(snapshot, x + w + 1, old_x + w, old_y, old_y + h);
  if (y > old_y) RestoreFromSnapshot(snapshot, old_x, old_x + w, old_y, y - 1);
  if (y < old_y) RestoreFromSnapshot(snapshot, old_x, old_x + w, y + h + 1, old_y + h);
  ShiftWidgets(x - old_x, y - old_y);
  MouseShow();
}

void DisposeWindows() {
  PopScreen();
  Layer& layer = CurrentTables();
  // Snapshots go first, while the table's count still tells how many there are.
  for (int n = 1; n <= layer.windows.count; ++n) platform::HeapDelete(layer.window_snapshots[n]);
  FreeRecords(layer.windows);
}

}  // namespace tabulon
