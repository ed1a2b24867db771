// The console's line output: text written at the hardware cursor in
// CurrentAttribute, the cursor following it. Column 80 wraps to the next
// row, a line feed or wrap on row 25 scrolls the whole screen up (the new
// bottom row blank in CurrentAttribute), carriage return
// and backspace move the cursor, and the bell rings through the teletype.
#include <string>

#include "console/text_screen.h"
#include "platform/memory.h"
#include "platform/registers.h"

namespace tabulon {
namespace {

using platform::RegisterRecord;

inline constexpr std::uint8_t kBell = 0x07;
inline constexpr std::uint8_t kBackspace = 0x08;
inline constexpr std::uint8_t kLineFeed = 0x0A;
inline constexpr std::uint8_t kCarriageReturn = 0x0D;
inline constexpr int kLastColumn = platform::kScreenColumns - 1;  // 0-based, as the BIOS counts
inline constexpr int kLastRow = platform::kScreenRows - 1;

struct Cursor {
  int column = 0, row = 0;  // 0-based
};

void VideoCall(RegisterRecord& regs) { platform::Interrupt(0x10, regs); }

// The BIOS cursor, brought onto the page should it lie outside it.
Cursor ReadCursor() {
  RegisterRecord regs;
  regs.AX = 0x0300;
  VideoCall(regs);
  const int row = platform::High(regs.DX), column = platform::Low(regs.DX);
  return Cursor{column < kLastColumn ? column : kLastColumn, row < kLastRow ? row : kLastRow};
}

void MoveCursor(const Cursor& cursor) {
  RegisterRecord regs;
  regs.AX = 0x0200;
  regs.DX = platform::Word(static_cast<std::uint8_t>(cursor.row), static_cast<std::uint8_t>(cursor.column));
  VideoCall(regs);
}

// Directly in the colour text page, where the output is written, whatever
// segment the BIOS mode uses.
void ScrollScreenUp() {
  for (int row = 1; row < platform::kScreenRows; ++row)
    for (int column = 1; column <= platform::kScreenColumns; ++column)
      StoreCell(column, row, LoadCell(column, row + 1));
  for (int column = 1; column <= platform::kScreenColumns; ++column)
    StoreCell(column, platform::kScreenRows, static_cast<std::uint16_t>(CurrentAttribute() << 8 | ' '));
}

void Bell() {
  RegisterRecord regs;
  regs.AX = platform::Word(0x0E, kBell);
  VideoCall(regs);
}

void LineFeed(Cursor& cursor) {
  if (cursor.row < kLastRow) {
    ++cursor.row;
  } else {
    ScrollScreenUp();
  }
}

void PutCharacter(Cursor& cursor, std::uint8_t ch) {
  switch (ch) {
    case kBell: Bell(); return;
    case kBackspace: if (cursor.column > 0) --cursor.column; return;
    case kLineFeed: LineFeed(cursor); return;
    case kCarriageReturn: cursor.column = 0; return;
    default: break;
  }
  StoreCell(cursor.column + 1, cursor.row + 1, static_cast<std::uint16_t>(CurrentAttribute() << 8 | ch));
  if (++cursor.column > kLastColumn) {
    cursor.column = 0;
    LineFeed(cursor);
  }
}

}  // namespace

void ConsoleWrite(std::string_view text) {
  Cursor cursor = ReadCursor();
  for (char ch : text) PutCharacter(cursor, static_cast<std::uint8_t>(ch));
  MoveCursor(cursor);
}

void ConsoleWrite(long number) { ConsoleWrite(std::to_string(number)); }

void ConsoleWriteLine(std::string_view text) {
  ConsoleWrite(text);
  ConsoleWrite("\r\n");
}

void ConsoleWriteLine(long number) {
  ConsoleWrite(number);
  ConsoleWrite("\r\n");
}

}  // namespace tabulon
