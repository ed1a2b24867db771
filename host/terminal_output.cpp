/*
 * Brings the terminal from what it shows to a wanted screen with few bytes. RendererState carries
 * what is known between calls: the cells last sent, the cursor's place and the colours in force,
 * with flags telling whether each still holds. RenderFrame compares, hides the cursor, sends the
 * changed cells row by row and shows the cursor last. The state is updated as bytes are appended,
 * so the output must reach the terminal complete and in order. PlaceScreen sets the size and
 * origin that drawing relies on; it and RenderTooSmall make the next frame repaint in full.
 */
#include "host/terminal_output.h"

#include <algorithm>

#include "host/cp437.h"
#include "host/terminal_escapes.h"

namespace tabulon::host {
namespace {

// Unchanged cells re-sent instead of a cursor move at most this many.
constexpr int kMaxGapCells = 4;

int Digits(int n) {
  int digits = 1;
  while (n >= 10) n /= 10, ++digits;
  return digits;
}

void AppendNumber(int n, std::string& out) {
  // Digits come out lowest first and are copied backwards: 120 is stored as 0, 2, 1. The loop runs
  // once even for 0; n must not be negative.
  char text[12];
  int length = 0;
  do {
    text[length++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0 && length < 11);
  while (length > 0) out += text[--length];
}

// Bytes of the shortest move to terminal cell (x, y), 0-based: none when the
// cursor is there, CHA on the same row, else CUP ("CSI row H" for column 1,
// "CSI H" for the top-left cell).
int MoveCost(const RendererState& s, int x, int y) {
  // Column x = 9 on the cursor's row costs 3 + 2 = 5 bytes. The counts must match what AppendMove
  // writes, or CheaperToResend compares wrong figures.
  if (s.cursor_known && s.cursor_y == y) return s.cursor_x == x ? 0 : 3 + Digits(x + 1);
  if (x == 0 && y == 0) return 3;
  return 3 + Digits(y + 1) + (x == 0 ? 0 : 1 + Digits(x + 1));
}

void AppendMove(RendererState& s, int x, int y, std::string& out) {
  if (s.cursor_known && s.cursor_y == y && s.cursor_x == x) return;
  out += kCsi;
  if (s.cursor_known && s.cursor_y == y) {
    AppendNumber(x + 1, out);
    out += 'G';
  } else {
    // CUP takes a missing number as 1, but a column needs its row before it: (0, 4) gives "5H",
    // (4, 0) gives "1;5H".
    if (x != 0 || y != 0) AppendNumber(y + 1, out);
    if (x != 0) out += ';', AppendNumber(x + 1, out);
    out += 'H';
  }
  s.cursor_known = true;
  s.cursor_x = x;
  s.cursor_y = y;
}

void AppendColor(int selector, TerminalColor color, std::string& out) {
  AppendNumber(selector, out);
  // The flag chooses between a palette index in the low byte and three channels sent high byte
  // first: 0xAA5500 becomes 170;85;0.
  if (color & kIndexedColor) {
    out += ';', AppendNumber(kSgrIndexed, out);
    out += ';', AppendNumber(static_cast<int>(color & 0xFF), out);
    return;
  }
  out += ';', AppendNumber(kSgrRgb, out);
  for (int shift : {16, 8, 0}) out += ';', AppendNumber(static_cast<int>((color >> shift) & 0xFF), out);
}

bool ColorsMatch(const RendererState& s, const TerminalCell& cell) {
  return s.sgr_known && s.fg == cell.fg && s.bg == cell.bg && s.blink == cell.blink;
}

// One SGR sequence with only the parts that change.
void AppendColors(RendererState& s, const TerminalCell& cell, std::string& out) {
  if (ColorsMatch(s, cell)) return;
  out += kCsi;
  bool first = true;
  auto separate = [&] {
    if (!first) out += ';';
    first = false;
  };
  // While the colours are unknown all three parts are sent, as the stored values then say nothing
  // about the terminal.
  if (!s.sgr_known || s.fg != cell.fg) separate(), AppendColor(kSgrForeground, cell.fg, out);
  if (!s.sgr_known || s.bg != cell.bg) separate(), AppendColor(kSgrBackground, cell.bg, out);
  if (!s.sgr_known || s.blink != cell.blink) separate(), AppendNumber(cell.blink ? kSgrBlink : kSgrNoBlink, out);
  out += 'm';
  s.sgr_known = true;
  s.fg = cell.fg;
  s.bg = cell.bg;
  s.blink = cell.blink;
}

// Pre: glyph is what AppendGlyph sends (anything it replaces counts 1).
int GlyphBytes(char32_t glyph) {
  if (glyph < 0x80 || glyph > 0x10FFFF) return 1;
  return glyph < 0x800 ? 2 : glyph < 0x10000 ? 3 : 4;
}

// Pre: the cursor stands on row y left of x, and the cells between are
// unchanged. True when re-sending them costs no more than moving past them.
bool CheaperToResend(const RendererState& s, const TerminalCell* row, int from, int to, int x, int y) {
  if (to - from > kMaxGapCells) return false;
  int bytes = 0;
  for (int i = from; i < to; ++i) {
    // A gap cell in other colours would need SGR sequences too, so such a gap is refused without
    // counting.
    if (!ColorsMatch(s, row[i])) return false;
    bytes += GlyphBytes(row[i].glyph);
  }
  // Before x = 9, three ASCII cells cost 3 bytes against 5 for the move and are re-sent; four
  // box-drawing characters cost 12 and are not.
  return bytes <= MoveCost(s, x, y);
}

void SendCell(RendererState& s, const TerminalCell& cell, std::string& out) {
  AppendColors(s, cell, out);
  AppendGlyph(cell.glyph, out);
  // Tracking the cursor this way relies on each glyph taking exactly one column.
  ++s.cursor_x;
  if (s.cursor_x >= s.columns) s.cursor_known = false;  // at the margin: where it stands varies
}

void RenderRow(RendererState& s, const ScreenImage& wanted, int r, std::string& out) {
  const TerminalCell* row = wanted.cells[r];
  const int y = s.origin_y + r;
  for (int c = 0; c < kScreenColumns; ++c) {
    if (s.shown_valid && row[c] == s.shown.cells[r][c]) continue;
    const int x = s.origin_x + c;
    const int gap_start = s.cursor_x - s.origin_x;
    // gap_start is negative when the cursor stands left of the centred screen, and must not index
    // the row then.
    if (s.cursor_known && s.cursor_y == y && gap_start >= 0 && gap_start < c &&
        CheaperToResend(s, row, gap_start, c, x, y)) {
      for (int i = gap_start; i < c; ++i) SendCell(s, row[i], out);
    }
    // Writes nothing when the cursor is known to stand here already, as after a re-sent gap or a
    // changed neighbour.
    AppendMove(s, x, y, out);
    SendCell(s, row[c], out);
    s.shown.cells[r][c] = row[c];
  }
}

bool CursorSettled(const RendererState& s, const CursorRequest& cursor) {
  if (!cursor.visible) return !s.cursor_on;
  return s.cursor_on && s.cursor_known && s.cursor_x == s.origin_x + cursor.column - 1 &&
         s.cursor_y == s.origin_y + cursor.row - 1;
}

bool ScreenSettled(const RendererState& s, const ScreenImage& wanted) {
  if (!s.shown_valid) return false;
  for (int r = 0; r < kScreenRows; ++r)
    if (!std::equal(wanted.cells[r], wanted.cells[r] + kScreenColumns, s.shown.cells[r])) return false;
  return true;
}

void PlaceCursor(RendererState& s, const CursorRequest& cursor, std::string& out) {
  // RenderFrame has already hidden a cursor that was on, so a hidden one needs no bytes.
  if (!cursor.visible) return;
  const int column = std::clamp(cursor.column, 1, kScreenColumns);
  const int row = std::clamp(cursor.row, 1, kScreenRows);
  AppendMove(s, s.origin_x + column - 1, s.origin_y + row - 1, out);
  if (!s.cursor_shape_set) AppendCursorStyle(out, CursorStyle::kSteadyUnderline);
  s.cursor_shape_set = true;
  AppendDecMode(out, DecMode::kCursorVisible, true);
  s.cursor_on = true;
}

}  // namespace

// A control character would act on the terminal and upset the tracked cursor, and surrogates or
// values above 10FFFFh have no valid UTF-8; a space keeps the cell's width.
void AppendGlyph(char32_t glyph, std::string& out) {
  const bool control = glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0);
  const bool invalid = (glyph >= 0xD800 && glyph <= 0xDFFF) || glyph > 0x10FFFF;
  AppendUtf8(out, control || invalid ? U' ' : glyph);
}

void RenderFrame(RendererState& s, const ScreenImage& wanted, const CursorRequest& cursor,
                 std::string& out) {
  const bool screen_settled = ScreenSettled(s, wanted);
  if (screen_settled && CursorSettled(s, cursor)) return;
  if (s.cursor_on) {
    AppendDecMode(out, DecMode::kCursorVisible, false);
    s.cursor_on = false;
  }
  if (!s.shown_valid) {
    AppendResetColors(out);
    AppendClearScreen(out);
    // The reset changed the terminal's colours, so the first cell must send its own even if they
    // equal the stored ones.
    s.sgr_known = false;
  }
  if (!screen_settled)
    for (int r = 0; r < kScreenRows; ++r) RenderRow(s, wanted, r, out);
  // Set only after the rows are drawn, because RenderRow skips matching cells once it is true.
  s.shown_valid = true;
  PlaceCursor(s, cursor, out);
}

void PlaceScreen(RendererState& s, int columns, int rows) {
  s.columns = std::max(columns, 1);
  s.rows = std::max(rows, 1);
  // Centres the screen: 120 columns leave (120 - 80) / 2 = 20 on the left. A smaller terminal gets
  // origin 0.
  s.origin_x = std::max(0, (s.columns - kScreenColumns) / 2);
  s.origin_y = std::max(0, (s.rows - kScreenRows) / 2);
  s.shown_valid = false;
  s.cursor_known = false;
}

namespace {

std::string SizeText(int columns, int rows, const char* between) {
  std::string text;
  AppendNumber(std::max(columns, 0), text);
  text += between;
  AppendNumber(std::max(rows, 0), text);
  return text;
}

}  // namespace

void RenderTooSmall(RendererState& s, int columns, int rows, std::string& out) {
  // The long notice where it fits, else a short one, cut to the width.
  std::string notice = "Tabulon needs a terminal of " + SizeText(kScreenColumns, kScreenRows, " x ") +
                       "; this one is " + SizeText(columns, rows, " x ") + ".";
  const auto width = static_cast<std::size_t>(std::max(columns, 1));
  if (notice.size() > width)
    notice = "Needs " + SizeText(kScreenColumns, kScreenRows, "x") + ", is " + SizeText(columns, rows, "x");
  // At 50 columns the long notice (57 characters) gives way to the short one (21). Both are ASCII,
  // so cutting bytes cuts whole columns.
  if (notice.size() > width) notice.resize(width);
  if (s.cursor_on) AppendDecMode(out, DecMode::kCursorVisible, false);
  AppendResetColors(out);
  AppendClearScreen(out);
  out += kCsi, out += 'H';
  out += notice;
  s.cursor_on = false;
  s.sgr_known = false;
  s.cursor_known = false;
  s.shown_valid = false;
}

}  // namespace tabulon::host
