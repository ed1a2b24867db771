/*
 * Opens, fills and closes boxes over a saved screen. Each opening pushes a screen that one
 * CloseOverlay must pop, and the pointer stays hidden until the caller shows it.
 */
#include "toolkit/overlay.h"

#include <algorithm>

#include "console/mouse.h"
#include "console/screen_stack.h"
#include "console/text_screen.h"
#include "platform/memory.h"

namespace tabulon {

void AddTextLine(std::uint8_t& width, std::uint8_t& count, Text80* lines, int slots, const PString& text) {
  if (width < text.size()) width = Byte(static_cast<int>(text.size()));
  platform::CheckRange(count + 1, 1, slots);
  lines[count] = text;
  count = Byte(count + 1);
}

void OpenOverlayAtPointer(std::uint8_t& x, std::uint8_t& y) {
  MouseHide();
  PushScreen();
  ReadPointerRowFirst();
  y = Byte(Registry().PointerRow + 1);
  x = Byte(Registry().PointerColumn + 1);
}

void CloseOverlay() {
  MouseHide();
  PopScreen();
  MouseShow();
}

void DrawTextBox(std::uint8_t& x, std::uint8_t& y, int width, int count, const Text80* lines, int slots) {
  // With 80 columns, x = 70 and width 20 would end at column 94, so x becomes 56 and the box ends
  // at 80.
  if (x + width + 4 > platform::kScreenColumns) x = Byte(std::max(1, platform::kScreenColumns - 4 - width));
  if (y + count + 1 > platform::kScreenRows) y = Byte(std::max(1, platform::kScreenRows - 1 - count));
  SetWindowBounds(Bound(x), Bound(y), Bound(x + width + 4), Bound(y + count + 1));
  ClearWindow();
  // Rows and columns now count from this inner window, so line i lands on screen row y + i.
  SetWindowBounds(Bound(x + 1), Bound(y + 1), Bound(x + width + 4), Bound(y + count + 1));
  for (int i = 1; i <= count; ++i) {
    platform::CheckRange(i, 1, slots);
    GotoXY(2, Byte(i));
    WriteText(lines[i - 1]);
  }
}

}  // namespace tabulon
