// Windows: a rectangle with a title row, drawn over the screen, that the user
// drags by its title row with the left button. A window keeps a copy of the
// whole screen as it was at its creation, from which a drag restores the
// cells the window uncovers; the layer's widgets move along with it.
#pragma once

#include <cstdint>

#include "platform/pstring.h"
#include "toolkit/registry.h"

namespace tabulon {

struct WindowState {
  // The dragged window's image, column by column: element (i - 1) * 25 +
  // (j - 1) is the cell at column x + i - 1, row y + j - 1 when the drag began.
  std::uint16_t DragImage[kScreenCells] = {};
  std::uint8_t OldX = 0;         // position before the current move step
  std::uint8_t OldY = 0;
  std::uint8_t GrabOffset = 0;   // pointer column - x when the drag began
};

WindowState& Windows();

// Window `width` + 1 columns wide (x .. x + width) and `height` + 1 rows high
// (title row y, body y + 1 .. y + height); `state` 2 cannot be dragged.
void CreateWindow(std::uint8_t x, std::uint8_t y, std::uint8_t width, std::uint8_t height,
                  std::uint8_t state, const PString& title);
// The first step of a click, run while the left button is held.
void DragWindow();
// Paints the drag image at the window's new place, restores what it
// uncovered from its snapshot and shifts the layer's widgets.
void RedrawMovedWindow(std::uint8_t window);
// Pops one screen snapshot, whatever the number of windows, and frees the
// current layer's windows and their snapshots.
void DisposeWindows();

}  // namespace tabulon
