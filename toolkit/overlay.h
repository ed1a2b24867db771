// What popup menus and information boxes share: the box of text lines that
// opens at the pointer over a saved screen.
#pragma once

#include <cstdint>

#include "toolkit/registry.h"

namespace tabulon {

// Appends `text` as line count + 1 (of `slots`; RunError(201) beyond them)
// and widens the box to the longest line.
void AddTextLine(std::uint8_t& width, std::uint8_t& count, Text80* lines, int slots, const PString& text);

// Pointer hidden, the screen saved, the pointer read (row first) and the
// box's top-left cell put one below and one right of it.
void OpenOverlayAtPointer(std::uint8_t& x, std::uint8_t& y);
// Pointer hidden, the saved screen put back, pointer shown.
void CloseOverlay();

// The box of `count` lines (of `slots`), the longest `width` characters, at
// (x, y) in the current colours: first clamped into the screen (a box too
// large for it starts at column or row 1 and the text screen cuts the rest),
// cleared, and its lines written one a row from its second column. The
// output window is left over the box's inner part, for the caller's further
// writes; the caller sets it back to the whole screen. A count beyond the
// slots is RunError(201) at the first line beyond them.
void DrawTextBox(std::uint8_t& x, std::uint8_t& y, int width, int count, const Text80* lines, int slots);

}  // namespace tabulon
