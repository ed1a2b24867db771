// Paged lists: long lists of text lines shown one page at a time. The lines
// are not held in memory: list k of layer L owns page 5 * (L - 1) + (k - 1)
// of the display swap file, line j being record j of that page (record 0
// unused), and the visible lines are read from it at every drawing. The
// bottom row is the scroll row: its first cell turns to the previous page,
// its last cell to the next, the cells between show the position as a bar.
// Without DisplaySwapReady the lists draw nothing and ignore clicks.
//
// With n = height - 1 text rows, view page c shows lines n * (c - 1) + 1 to
// n * c; the selected line is n * (c - 1) + a for the selected row a.
#pragma once

#include <cstdint>

#include "platform/pstring.h"

namespace tabulon {

inline constexpr int kPagedLinesMax = 4999;
inline constexpr int kPagedLineLength = 79;  // a swap record of 80 bytes holds 79 characters

// The step cells the creator draws at both ends of the scroll row.
inline constexpr std::uint8_t kPagedBackChar = 0x11;     // a left-pointing triangle
inline constexpr std::uint8_t kPagedForwardChar = 0x10;  // a right-pointing triangle

// The next paged list, spanning columns x to x + width and rows y to
// y + height - 1, of `line_count` lines on ceil(line_count / (height - 1))
// pages (at least 1), on page 1 with row 1 selected. Draws the step cells
// and the list when the swap file is ready. RunError(201) for a height below
// 2 or above 25, a list of more than 80 columns (width above 79), or a line
// count outside 0 to 4999.
void CreatePagedList(std::uint8_t x, std::uint8_t y, std::uint8_t width, std::uint8_t height,
                     std::int32_t line_count);
// Writes line `line` (1 to the line count) to the list's swap page; false
// when the store refuses it (no swap file, a failed write). Nothing is
// redrawn. RunError(201) for a line outside 1 to the line count or a text
// longer than min(79, width + 1) characters.
bool WritePagedLine(std::uint8_t list, std::int32_t line, const PString& text);
// The list's swap page in the current layer (RunError(201) for a number
// outside the table).
std::int32_t PagedListSwapPage(std::uint8_t list);
// Draws the visible lines, the selected line's bar and the position bar;
// pulls the selected row back to the last line when it lies beyond it.
void DrawPagedList(std::uint8_t list);
// The paged-list step of a click.
void ClickPagedList();
void SetPagedListHint(std::uint8_t list, const PString& hint);

}  // namespace tabulon
