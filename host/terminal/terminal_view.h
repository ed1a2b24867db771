// Which part of the 80 x 25 screen a terminal shows, and where.
//
// Each axis on its own: a terminal at least as large as the screen on an
// axis shows the whole screen centred on it; a smaller one shows a view that
// starts at the screen's first cell and follows the pointer. When the
// pointer reaches the terminal's last row (column) and the screen goes on
// beyond it, the view moves one row (column) that way; on the terminal's
// first row (column), one back. A pointer that jumps outside the view (a
// key worked by the keyboard lands on its key wherever it is) brings the view
// just far enough to show it. A terminal below kMinViewColumns x
// kMinViewRows shows no view at all, only a notice.
//
// Pure: no I/O. The terminal host keeps one TerminalView, places it at every
// size change and lets it follow the pointer at every frame.
#pragma once

#include "platform/memory.h"

namespace tabulon::host {

inline constexpr int kMinViewColumns = 40;
inline constexpr int kMinViewRows = 12;

// One axis: `screen` cells shown in a terminal of `size` cells.
struct ViewAxis {
  int size = 0;
  int screen = 0;
  int origin = 0;  // terminal cell (0-based) of the screen's first cell; <= 0 while a view
};

// Until placed: an 80 x 25 terminal showing the whole screen.
struct TerminalView {
  bool shows = true;  // false: too small for any view (the notice instead)
  ViewAxis x{platform::kScreenColumns, platform::kScreenColumns, 0}, y{platform::kScreenRows, platform::kScreenRows, 0};
  int pointer_column = 0, pointer_row = 0;  // the pointer cell last followed; 0 for none yet
};

// A terminal of columns x rows (values below 1 count as 1). A view keeps its
// place where that is still valid, pulled back inside the screen where not;
// a view that was the whole screen starts at the screen's first cell.
void PlaceView(TerminalView& view, int columns, int rows);

// The view's start on a cell (1-based) a person looks at first: each axis
// that is a view moves from the screen's first cell just far enough to show
// the cell, as for a pointer that jumped there. The pointer at (pointer_column,
// pointer_row) counts as followed: only a move from there moves the view.
// True when the view moved.
bool StartView(TerminalView& view, int column, int row, int pointer_column, int pointer_row);

// Follows the pointer at screen cell (column, row), 1-based. Only a pointer
// that has moved since the last call moves the view. True when it moved.
bool FollowPointer(TerminalView& view, int column, int row);

// The screen cell (1-based, clamped to the screen) under terminal cell
// (terminal_column, terminal_row), 1-based: where a mouse report points.
void ScreenCellAt(const TerminalView& view, int terminal_column, int terminal_row, int& column, int& row);

}  // namespace tabulon::host
