// The window's mouse and keyboard as the emulated PC's input.
//
// Mouse coordinates arrive in window pixels and are mapped through where the
// screen stands in the window (ScreenPlacement) onto the 720 x 400 screen;
// the driver sees the cell under them, 8 units a cell. The moves of one
// batch of window events collapse into the last one before anything else is
// posted, so a fast sweep does not queue a hold for every cell crossed while
// a press, motion and release still arrive in order; the run core posts a
// cell only when it changed and a button only when its state did
// (DeliverHostPointer, DeliverHostButtons). Keys become BIOS
// (scan code, character) pairs with the PC's US-layout scan codes.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "host/core/pc_keys.h"  // KeyFromCodePoint: a typed character as a key
#include "host/vga/vga_render.h"

namespace tabulon::host {

// Where the 720 x 400 screen stands in a window, in window pixels.
struct ScreenPlacement {
  int x = 0, y = 0;
  int width = kScreenWidth, height = kScreenHeight;
  bool smooth = false;  // scaled down: drawn smooth (linear), else each pixel a sharp block
};

// The screen in a window of width x height pixels: at the largest whole
// scale that fits, centred, black around it; where not even scale 1 fits
// (a window or screen smaller than 720 x 400), as large as fits with the
// screen's proportions, drawn smooth. Sizes below 1 count as 1.
ScreenPlacement PlaceScreenInWindow(int width, int height);

struct WindowInput {
  ScreenPlacement placement;  // where the screen stands: pointer positions map through it
  bool move_pending = false;  // a move to pending_column, pending_row (0-based) is not posted yet
  int pending_column = 0, pending_row = 0;
  bool paste_refused = false; // a paste was refused since the window host last looked
};

// Posts the input that one window event stands for. True when it posted
// something (a pending move counts only once flushed).
bool TranslateWindowEvent(const SDL_Event& event, WindowInput& input);

// Posts the pending move, if any; true when it posted (a changed cell).
bool FlushWindowInput(WindowInput& input);

// Posts a release for every button still held (the window lost the focus).
bool ReleaseHeldButtons(WindowInput& input);

// The BIOS key of a key that types no text (Enter, the cursor keys, F1-F10,
// Ctrl with a letter, ...). False for keys the PC keyboard would not report
// this way.
bool KeyFromSdlKey(SDL_Keycode key, std::uint16_t modifiers, std::uint8_t& scan, std::uint8_t& ch);

}  // namespace tabulon::host
