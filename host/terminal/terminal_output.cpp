#include "host/terminal/terminal_output.h"

#include <algorithm>
#include <vector>

#include "host/core/cp437.h"
#include "host/core/screen_glyphs.h"
#include "host/terminal/terminal_escapes.h"
#include "host/terminal/terminal_view.h"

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
    if (!ColorsMatch(s, row[i])) return false;
    bytes += GlyphBytes(row[i].glyph);
  }
  return bytes <= MoveCost(s, x, y);
}

// One byte a cell: ASCII, or a byte of the line-drawing set with the set
// selected; anything else (never a narrowed glyph) as '?'.
void AppendNarrowGlyph(RendererState& s, char32_t glyph, std::string& out) {
  const bool lines = (glyph & kLineDrawing) != 0;
  if (lines != s.line_drawing) out += lines ? kDesignateLineDrawing : kDesignateAscii;
  s.line_drawing = lines;
  const char32_t byte = glyph & ~kLineDrawing;
  out += byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '?';
}

void SendCell(RendererState& s, const TerminalCell& cell, std::string& out) {
  AppendColors(s, cell, out);
  if (s.charset == TerminalCharset::kAscii) {
    AppendNarrowGlyph(s, cell.glyph, out);
  } else {
    AppendGlyph(cell.glyph, out);
  }
  ++s.cursor_x;
  if (s.cursor_x >= s.columns) s.cursor_known = false;  // at the margin: where it stands varies
}

// The screen cells [first, end) of one axis that the terminal shows.
int FirstShown(int origin) { return std::max(0, -origin); }
int EndShown(int origin, int size, int screen) { return std::clamp(size - origin, 0, screen); }

// A character outside ASCII may be drawn wider or taller than its cell (a
// fallback font, a box-drawing stroke run into the next row), painting into
// its neighbours. The terminal repaints only the cells it is sent, while a
// full repaint, left to right and top to bottom, lets each later cell paint
// over what the earlier ones overhung. So where such a character is replaced
// or drawn, its four neighbours are sent again too, in the same order.
bool MayOverhang(const RendererState& s, char32_t glyph) {
  return s.charset == TerminalCharset::kUtf8 && glyph >= 0x80;
}

using SendMask = bool[kScreenRows][kScreenColumns];

// The visible cells this frame sends: the changed ones and, around a change
// that involves a character that may overhang, their neighbours.
void MarkCellsToSend(const RendererState& s, const ScreenImage& wanted, std::uint32_t rows, SendMask& send) {
  const int first = FirstShown(s.origin_x), end = EndShown(s.origin_x, s.columns, kScreenColumns);
  const int top = FirstShown(s.origin_y), bottom = EndShown(s.origin_y, s.rows, kScreenRows);
  for (int r = top; r < bottom; ++r) {
    if (s.shown_valid && !(rows & (1u << r))) continue;
    for (int c = first; c < end; ++c) {
      const TerminalCell& was = s.shown.cells[r][c];
      if (s.shown_valid && wanted.cells[r][c] == was) continue;
      send[r][c] = true;
      if (!s.shown_valid || !(MayOverhang(s, was.glyph) || MayOverhang(s, wanted.cells[r][c].glyph))) continue;
      if (c > first) send[r][c - 1] = true;
      if (c + 1 < end) send[r][c + 1] = true;
      if (r > top) send[r - 1][c] = true;
      if (r + 1 < bottom) send[r + 1][c] = true;
    }
  }
}

void RenderRow(RendererState& s, const ScreenImage& wanted, int r, const bool (&send)[kScreenColumns],
               std::string& out) {
  const TerminalCell* row = wanted.cells[r];
  const int y = s.origin_y + r;
  const int first = FirstShown(s.origin_x), end = EndShown(s.origin_x, s.columns, kScreenColumns);
  for (int c = first; c < end; ++c) {
    if (!send[c]) continue;
    const int x = s.origin_x + c;
    const int gap_start = s.cursor_x - s.origin_x;
    if (s.cursor_known && s.cursor_y == y && gap_start >= first && gap_start < c &&
        CheaperToResend(s, row, gap_start, c, x, y)) {
      for (int i = gap_start; i < c; ++i) SendCell(s, row[i], out);
    }
    AppendMove(s, x, y, out);
    SendCell(s, row[c], out);
    s.shown.cells[r][c] = row[c];
  }
}

// The hardware cursor shows only where the terminal shows its cell.
bool CursorShown(const RendererState& s, const CursorRequest& cursor) {
  if (!cursor.visible) return false;
  const int x = s.origin_x + std::clamp(cursor.column, 1, kScreenColumns) - 1;
  const int y = s.origin_y + std::clamp(cursor.row, 1, kScreenRows) - 1;
  return x >= 0 && x < s.columns && y >= 0 && y < s.rows;
}

bool CursorSettled(const RendererState& s, const CursorRequest& cursor) {
  if (!CursorShown(s, cursor)) return !s.cursor_on;
  return s.cursor_on && s.cursor_known && s.cursor_x == s.origin_x + cursor.column - 1 &&
         s.cursor_y == s.origin_y + cursor.row - 1;
}

bool ScreenSettled(const RendererState& s, const ScreenImage& wanted, std::uint32_t rows) {
  if (!s.shown_valid) return false;
  const int first = FirstShown(s.origin_x), end = EndShown(s.origin_x, s.columns, kScreenColumns);
  const int top = FirstShown(s.origin_y), bottom = EndShown(s.origin_y, s.rows, kScreenRows);
  for (int r = top; r < bottom; ++r)
    if ((rows & (1u << r)) && !std::equal(wanted.cells[r] + first, wanted.cells[r] + end, s.shown.cells[r] + first)) return false;
  return true;
}

void PlaceCursor(RendererState& s, const CursorRequest& cursor, std::string& out) {
  if (!CursorShown(s, cursor)) return;
  const int column = std::clamp(cursor.column, 1, kScreenColumns);
  const int row = std::clamp(cursor.row, 1, kScreenRows);
  AppendMove(s, s.origin_x + column - 1, s.origin_y + row - 1, out);
  if (!s.cursor_shape_set) AppendCursorStyle(out, CursorStyle::kSteadyUnderline);
  s.cursor_shape_set = true;
  AppendDecMode(out, DecMode::kCursorVisible, true);
  s.cursor_on = true;
}

}  // namespace

void AppendGlyph(char32_t glyph, std::string& out) {
  const bool control = glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0);
  const bool invalid = (glyph >= 0xD800 && glyph <= 0xDFFF) || glyph > 0x10FFFF;
  AppendUtf8(out, control || invalid ? U' ' : glyph);
}

void RenderFrame(RendererState& s, const ScreenImage& wanted, const CursorRequest& cursor,
                 std::string& out, std::uint32_t rows) {
  const bool screen_settled = ScreenSettled(s, wanted, rows);
  if (screen_settled && CursorSettled(s, cursor)) return;
  if (s.cursor_on) {
    AppendDecMode(out, DecMode::kCursorVisible, false);
    s.cursor_on = false;
  }
  if (!s.shown_valid) {
    AppendResetColors(out);
    AppendClearScreen(out);
    s.sgr_known = false;
  }
  if (!screen_settled) {
    SendMask send = {};
    MarkCellsToSend(s, wanted, rows, send);
    const int top = FirstShown(s.origin_y), bottom = EndShown(s.origin_y, s.rows, kScreenRows);
    for (int r = top; r < bottom; ++r) RenderRow(s, wanted, r, send[r], out);
  }
  if (s.line_drawing) out += kDesignateAscii;  // whatever comes next (a teardown) is ASCII
  s.line_drawing = false;
  s.shown_valid = true;
  PlaceCursor(s, cursor, out);
}

void PlaceScreen(RendererState& s, int columns, int rows) {
  s.columns = std::max(columns, 1);
  s.rows = std::max(rows, 1);
  s.origin_x = std::max(0, (s.columns - kScreenColumns) / 2);
  s.origin_y = std::max(0, (s.rows - kScreenRows) / 2);
  s.shown_valid = false;
  s.cursor_known = false;
}

void MoveScreen(RendererState& s, int origin_x, int origin_y) {
  if (origin_x == s.origin_x && origin_y == s.origin_y) return;
  s.origin_x = origin_x;
  s.origin_y = origin_y;
  s.shown_valid = false;
}

namespace {

std::string SizeText(int columns, int rows, const char* between) {
  std::string text;
  AppendNumber(std::max(columns, 0), text);
  text += between;
  AppendNumber(std::max(rows, 0), text);
  return text;
}

// The text in lines of at most `width` characters, broken at blanks; a word
// longer than a line is cut.
std::vector<std::string> WrapWords(const std::string& text, std::size_t width) {
  std::vector<std::string> lines(1);
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(at, std::min(end - at, width));
    at = end + 1;
    if (!lines.back().empty() && lines.back().size() + 1 + word.size() > width) lines.emplace_back();
    if (!lines.back().empty()) lines.back() += ' ';
    lines.back() += word;
  }
  return lines;
}

}  // namespace

void RenderTooSmall(RendererState& s, int columns, int rows, std::string& out) {
  const std::string notice = "Tabulon needs a terminal of at least " +
                             SizeText(kMinViewColumns, kMinViewRows, " x ") + "; this one is " +
                             SizeText(columns, rows, " x ") +
                             ". Enlarge the terminal and Tabulon comes back; press Ctrl-C to leave.";
  if (s.cursor_on) AppendDecMode(out, DecMode::kCursorVisible, false);
  AppendResetColors(out);
  AppendClearScreen(out);
  const std::vector<std::string> lines = WrapWords(notice, static_cast<std::size_t>(std::max(columns, 1)));
  for (std::size_t i = 0; i < lines.size() && i < static_cast<std::size_t>(std::max(rows, 1)); ++i) {
    out += kCsi;
    if (i > 0) AppendNumber(static_cast<int>(i) + 1, out);
    out += 'H';
    out += lines[i];
  }
  s.cursor_on = false;
  s.sgr_known = false;
  s.cursor_known = false;
  s.shown_valid = false;
}

}  // namespace tabulon::host
