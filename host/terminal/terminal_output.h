// The terminal renderer: the 80 x 25 screen as the terminal should show it,
// diffed against what the terminal already shows, as one block of bytes.
//
// A frame sends only the cells that differ, left to right and top to bottom,
// moving the terminal's cursor only where the next changed cell is not where
// the cursor already stands (or where re-sending the few unchanged cells in
// between is shorter than the move), and changing colours only when the next
// cell's differ from the last cell sent, in one SGR sequence. Where a
// character outside ASCII is replaced or drawn, its four neighbours are sent
// again as well: a terminal may draw such a character wider or taller than
// its cell (a fallback font, a box-drawing stroke), painting into them, and
// it repaints only the cells it is sent. Nothing but the renderer's own
// escape sequences and printable UTF-8 is ever written; to a terminal that
// does not decode UTF-8 (TerminalCharset::kAscii), printable ASCII only,
// with the line-drawing set selected around the glyphs drawn from it
// (kLineDrawing, terminal_glyphs.h) and deselected again at the frame's end.
#pragma once

#include <cstdint>
#include <string>

#include "host/terminal/terminal_colors.h"
#include "platform/memory.h"

namespace tabulon::host {

using platform::kScreenColumns;
using platform::kScreenRows;

struct TerminalCell {
  char32_t glyph = U' ';
  TerminalColor fg = 0, bg = 0;
  bool blink = false;
};
inline bool operator==(const TerminalCell& a, const TerminalCell& b) {
  return a.glyph == b.glyph && a.fg == b.fg && a.bg == b.bg && a.blink == b.blink;
}
inline bool operator!=(const TerminalCell& a, const TerminalCell& b) { return !(a == b); }

struct ScreenImage {
  TerminalCell cells[kScreenRows][kScreenColumns];
};

// The program's hardware cursor: shown as an underline at its cell.
struct CursorRequest {
  bool visible = false;
  int column = 1, row = 1;  // 1-based screen cell
};

// What the terminal decodes: UTF-8, or one byte a cell.
enum class TerminalCharset : std::uint8_t { kUtf8, kAscii };

struct RendererState {
  TerminalCharset charset = TerminalCharset::kUtf8;  // kAscii: glyphs narrowed (NarrowGlyph)
  bool line_drawing = false;      // the terminal's G0 is the line-drawing set (within a frame)
  ScreenImage shown;              // what the terminal shows, once shown_valid
  bool shown_valid = false;       // false: clear and repaint everything
  int columns = kScreenColumns, rows = kScreenRows;  // the terminal's size
  int origin_x = 0, origin_y = 0; // terminal cell (0-based) of the screen's top-left cell
  bool sgr_known = false;         // the terminal's colours are fg, bg, blink
  TerminalColor fg = 0, bg = 0;
  bool blink = false;
  bool cursor_known = false;      // the terminal's cursor is at cursor_x, cursor_y (0-based)
  int cursor_x = 0, cursor_y = 0;
  bool cursor_on = false;         // the terminal's cursor is visible
  bool cursor_shape_set = false;  // the underline shape was requested (teardown resets it)
};

// Every row of the screen, as a mask of rows (bit r: row r, 0-based).
inline constexpr std::uint32_t kEveryRow = (1u << kScreenRows) - 1;

// Appends the bytes that bring the terminal from `state` to `wanted` with
// the cursor as requested; nothing when nothing changed. `rows` holds every
// row of `wanted` that may differ from what the last frame sent (the others
// are not compared); a repaint looks at every row.
void RenderFrame(RendererState& state, const ScreenImage& wanted, const CursorRequest& cursor,
                 std::string& out, std::uint32_t rows = kEveryRow);

// A terminal of columns x rows: the screen centred in it (at the top-left
// on an axis where the terminal is smaller). The next frame clears the
// terminal and repaints every cell.
void PlaceScreen(RendererState& state, int columns, int rows);

// The screen's top-left cell at terminal cell (origin_x, origin_y), 0-based,
// negative where a view of a smaller terminal has moved on (terminal_view.h).
// Frames send only the cells the terminal shows. A change of place repaints
// everything.
void MoveScreen(RendererState& state, int origin_x, int origin_y);

// The notice shown instead of the screen while the terminal is too small for
// any view (terminal_view.h): the sizes, that enlarging the terminal brings
// the program back and that Ctrl-C leaves, broken into lines of the
// terminal's width. The next frame after it repaints everything.
void RenderTooSmall(RendererState& state, int columns, int rows, std::string& out);

// The UTF-8 bytes of a character; anything that is not a printable
// character (C0 and C1 controls, DEL, surrogates, beyond U+10FFFF) is sent as
// a space, so no control byte can come from the screen's contents.
void AppendGlyph(char32_t glyph, std::string& out);

}  // namespace tabulon::host
