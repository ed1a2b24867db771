// The text screen: cells stored straight into the colour text page through
// an output window, the attribute setters, the cursor move, and the console
// line output at the hardware cursor.
//
// The window and position fields are 8-bit and their arithmetic wraps at 256
// by design; expressions are computed in int and wrapped only when stored.
// Positions may therefore leave the page: StoreCell is the single point that
// writes the page, and it skips any cell outside 80 x 25.
#include "console/text_screen.h"

#include <string>

#include "platform/memory.h"
#include "platform/registers.h"
#include "platform/video.h"

namespace tabulon {
namespace {

inline constexpr std::size_t kMaxTextLength = 255;
inline constexpr std::uint8_t kClearFill = 0xFF;  // a blank glyph, not the space

TextScreenState text_screen;

std::uint8_t Wrap8(int value) { return static_cast<std::uint8_t>(value); }

std::uint16_t Cell(std::uint8_t ch) {
  return static_cast<std::uint16_t>(text_screen.CurrentAttribute << 8 | ch);
}

bool OnPage(int column, int row) {
  return column >= 1 && column <= platform::kScreenColumns && row >= 1 && row <= platform::kScreenRows;
}

// Runs after each character stored, never before the first: the first
// character of a write lands at the position as it stands, even outside the
// window; the following ones fold back into it.
void AdvanceWritePosition() {
  const OutputWindow& w = text_screen.window;
  WritePosition& p = text_screen.position;
  p.Column = Wrap8(p.Column + 1);
  if (p.Column < w.Left) p.Column = w.Left;
  if (p.Row < w.Top) p.Row = w.Top;
  if (p.Column > w.Right) {
    p.Column = w.Left;
    p.Row = Wrap8(p.Row + 1);
  }
  if (p.Row > w.Bottom) p.Row = w.Bottom;
}

void WriteOne(std::uint8_t ch) {
  StoreCell(text_screen.position.Column, text_screen.position.Row, Cell(ch));
  AdvanceWritePosition();
}

}  // namespace

TextScreenState& TextScreen() { return text_screen; }

void StoreCell(int column, int row, std::uint16_t cell) {
  if (!OnPage(column, row)) return;
  std::uint8_t* page = platform::ColorTextPage() + platform::TextCellOffset(column, row);
  page[0] = platform::Low(cell);
  page[1] = platform::High(cell);
}

std::uint16_t LoadCell(int column, int row) {
  if (!OnPage(column, row)) return 0;
  const std::uint8_t* page = platform::ColorTextPage() + platform::TextCellOffset(column, row);
  return platform::Word(page[1], page[0]);
}

void SetWindowBounds(std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom) {
  text_screen.window = OutputWindow{left, top, right, bottom};
  text_screen.position = WritePosition{left, top};
}

void SetWholeScreenWindow() { SetWindowBounds(1, 1, platform::kScreenColumns, platform::kScreenRows); }

void GotoXY(std::uint8_t x, std::uint8_t y) {
  WritePosition& p = text_screen.position;
  p.Column = Wrap8(x + text_screen.window.Left - 1);
  p.Row = Wrap8(y + text_screen.window.Top - 1);
  if (OnPage(p.Column, p.Row)) platform::SetCursorPosition(0, Wrap8(p.Row - 1), Wrap8(p.Column - 1));
}

std::uint8_t CurrentRow() { return text_screen.position.Row; }

void WriteText(std::string_view text) {
  const std::size_t length = text.size() < kMaxTextLength ? text.size() : kMaxTextLength;
  for (std::size_t i = 0; i < length; ++i) WriteOne(static_cast<std::uint8_t>(text[i]));
}

void WriteRepeated(std::uint8_t ch, std::uint8_t count) {
  for (int i = 0; i < count; ++i) WriteOne(ch);
}

// Columns outside, rows inside. The counters are int: with a right or
// bottom bound of 255 an 8-bit counter would never pass it.
void ClearWindow() {
  const OutputWindow& w = text_screen.window;
  for (int column = w.Left; column <= w.Right; ++column)
    for (int row = w.Top; row <= w.Bottom; ++row) StoreCell(column, row, Cell(kClearFill));
}

// Bit 7 of the attribute (a bright background once blinking is off) is set
// exactly when the foreground value is 16 or more; bits 4-6 stay.
void SetForeground(std::uint8_t c) {
  const int value = c >= 16 ? (c & 0x0F) | 0x80 : c;
  text_screen.CurrentAttribute = Wrap8((text_screen.CurrentAttribute & 0x70) | value);
}

void SetBackground(std::uint8_t b) {
  text_screen.CurrentAttribute = Wrap8((text_screen.CurrentAttribute & 0x8F) | (b & 7) << 4);
}

void ResetTextScreen() {
  text_screen.window = OutputWindow{};
  text_screen.position = WritePosition{};
}

}  // namespace tabulon
