// The colour text page (B800h) as text, for dumps and for what a host leaves
// on the person's screen after the program has ended.
#pragma once

#include <string>

#include "platform/memory.h"

namespace tabulon::host {

// Pre: 1 <= row <= 25. Columns first..last of the row as UTF-8, each cell
// as the character the screen shows for it with the font loaded now
// (host/core/screen_glyphs.h: a redefined glyph as what it looks like), a
// blank cell as a space; columns are clamped to 1-80 and an empty range
// gives an empty text.
std::string ScreenRowText(int row, int first_column = 1, int last_column = platform::kScreenColumns);

// Pre: 1 <= row <= 25. The row's 80 cells as four hex digits each
// (attribute, then character), separated by single blanks.
std::string ScreenRowCells(int row);

// True when every character of the row is a blank byte, whatever the colours.
bool ScreenRowBlank(int row);

// The rows from the top down to the last non-blank one, each without its
// trailing blanks and ending in a newline; empty for a blank screen. This is
// what the PC's screen keeps readable after a program ends (the no-mouse
// message, a fault report); a normal end's mode set leaves nothing.
std::string ScreenEndText();

}  // namespace tabulon::host
