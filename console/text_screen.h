// Direct writing of cells into the colour text page, through an output
// window, in the console's current attribute; and the console's line output.
//
// Every store into the text page goes through StoreCell, which skips a cell
// whose column is outside 1-80 or whose row is outside 1-25: positions may
// leave the page (their arithmetic is 8-bit and wraps), the page is never
// written outside its 4000 bytes.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/memory.h"
#include "platform/pstring.h"

namespace tabulon {

struct OutputWindow {
  std::uint8_t Left = 1, Top = 1, Right = platform::kScreenColumns, Bottom = platform::kScreenRows;
};
struct WritePosition {
  std::uint8_t Column = 1, Row = 1;
};

struct TextScreenState {
  OutputWindow window;
  WritePosition position;
  std::uint8_t CurrentAttribute = 0x07;
  std::uint8_t NormalAttribute = 0x07;
};

TextScreenState& TextScreen();
inline std::uint8_t CurrentAttribute() { return TextScreen().CurrentAttribute; }

// One cell of the colour text page (absolute column and row from 1); the
// cell is character + attribute * 256. Outside the page: skipped / 0.
void StoreCell(int column, int row, std::uint16_t cell);
std::uint16_t LoadCell(int column, int row);

void SetWindowBounds(std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom);
// SetWindowBounds of the whole screen, 1, 1 to 80, 25.
void SetWholeScreenWindow();
void GotoXY(std::uint8_t x, std::uint8_t y);
std::uint8_t CurrentRow();
void WriteText(std::string_view text);  // at most 255 characters are written
template <std::size_t N>
void WriteText(const ShortString<N>& text) {
  WriteText(text.View());
}
void WriteRepeated(std::uint8_t ch, std::uint8_t count);
void ClearWindow();
void SetForeground(std::uint8_t c);
void SetBackground(std::uint8_t b);
void ResetTextScreen();

// Line output at the hardware cursor in CurrentAttribute, with wrap, scroll,
// carriage return, line feed, backspace and bell.
void ConsoleWrite(std::string_view text);
void ConsoleWrite(long number);
void ConsoleWriteLine(std::string_view text = {});
void ConsoleWriteLine(long number);

}  // namespace tabulon
