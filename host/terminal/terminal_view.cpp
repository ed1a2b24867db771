/*
 * Keeps one origin per axis, the offset from screen cells to terminal cells. PlaceView sets it
 * from the terminal's size, StartView and FollowPointer shift it through FollowAxis, and
 * ScreenCellAt subtracts it to turn a terminal position back into a screen cell.
 */
#include "host/terminal/terminal_view.h"

#include <algorithm>

#include "host/terminal/terminal_output.h"

namespace tabulon::host {
namespace {

bool IsView(const ViewAxis& axis) { return axis.size < axis.screen; }

void PlaceAxis(ViewAxis& axis, int size, int screen) {
  // Read before size and screen are overwritten, as IsView depends on both.
  const bool was_view = IsView(axis) && axis.size > 0;
  axis.size = std::max(size, 1);
  axis.screen = screen;
  if (!IsView(axis)) {
    axis.origin = (axis.size - screen) / 2;
    return;
  }
  axis.origin = std::clamp(was_view ? axis.origin : 0, axis.size - screen, 0);
}

// Pre: cell is 0-based on the screen. True when the origin changed.
bool FollowAxis(ViewAxis& axis, int cell) {
  if (!IsView(axis)) return false;
  const int before = axis.origin;
  const int shown_at = cell + axis.origin;  // terminal cell of the pointer
  const int last = axis.size - 1;
  if (shown_at > last) {
    axis.origin = last - cell;
  } else if (shown_at < 0) {
    axis.origin = -cell;
  } else if (shown_at == last) {
    // One step early, so the next cell shows: with size 40, screen 80 and origin 0, cell 39 gives
    // origin -1. At cell 79 the clamp below holds the origin at -40.
    axis.origin -= 1;
  } else if (shown_at == 0) {
    axis.origin += 1;
  }
  axis.origin = std::clamp(axis.origin, axis.size - axis.screen, 0);
  return axis.origin != before;
}

int ScreenCellOn(const ViewAxis& axis, int terminal_cell) {
  // A 1-based cell less a 0-based origin stays 1-based: with origin 10, terminal cell 11 is screen
  // cell 1.
  return std::clamp(terminal_cell - axis.origin, 1, std::max(axis.screen, 1));
}

}  // namespace

void PlaceView(TerminalView& view, int columns, int rows) {
  PlaceAxis(view.x, columns, kScreenColumns);
  PlaceAxis(view.y, rows, kScreenRows);
  view.shows = view.x.size >= kMinViewColumns && view.y.size >= kMinViewRows;
}

bool StartView(TerminalView& view, int column, int row, int pointer_column, int pointer_row) {
  view.pointer_column = pointer_column;
  view.pointer_row = pointer_row;
  if (!view.shows) return false;
  const int before_x = view.x.origin, before_y = view.y.origin;
  // A centred axis keeps its origin, since FollowAxis would not set it again.
  for (ViewAxis* axis : {&view.x, &view.y})
    if (IsView(*axis)) axis->origin = 0;
  FollowAxis(view.x, std::clamp(column, 1, kScreenColumns) - 1);
  FollowAxis(view.y, std::clamp(row, 1, kScreenRows) - 1);
  return view.x.origin != before_x || view.y.origin != before_y;
}

bool FollowPointer(TerminalView& view, int column, int row) {
  if (column == view.pointer_column && row == view.pointer_row) return false;
  view.pointer_column = column;
  view.pointer_row = row;
  if (!view.shows) return false;
  // Two separate calls, so that a move in x cannot short-circuit the one in y.
  const bool moved_x = FollowAxis(view.x, std::clamp(column, 1, kScreenColumns) - 1);
  const bool moved_y = FollowAxis(view.y, std::clamp(row, 1, kScreenRows) - 1);
  return moved_x || moved_y;
}

void ScreenCellAt(const TerminalView& view, int terminal_column, int terminal_row, int& column, int& row) {
  column = ScreenCellOn(view.x, terminal_column);
  row = ScreenCellOn(view.y, terminal_row);
}

}  // namespace tabulon::host
