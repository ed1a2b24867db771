#include "toolkit/info_box.h"

#include <algorithm>

#include "console/mouse.h"
#include "console/screen_stack.h"
#include "console/text_screen.h"
#include "toolkit/colors.h"
#include "toolkit/registry.h"

namespace tabulon {

void CreateInfoBox() { AddRecord(CurrentTables().info_boxes); }

void AddInfoLine(std::uint8_t number, const PString& text) {
  InfoBoxRecord& box = InfoBox(number);
  if (box.width < text.size()) box.width = Byte(static_cast<int>(text.size()));
  InfoLine(box, box.line_count + 1) = text;
  box.line_count = Byte(box.line_count + 1);
}

void DrawInfoBox(std::uint8_t number) {
  InfoBoxRecord& box = InfoBox(number);
  const int w = box.width, n = box.line_count;
  SelectColors(Colors().InfoBody);
  // A box too large for the screen starts at column or row 1; the text
  // screen cuts the rest.
  if (box.x + w + 4 > 80) box.x = Byte(std::max(1, 76 - w));
  if (box.y + n + 1 > 25) box.y = Byte(std::max(1, 24 - n));
  const int x = box.x, y = box.y;
  SetWindowBounds(Bound(x), Bound(y), Bound(x + w + 4), Bound(y + n + 1));
  ClearWindow();
  SetWindowBounds(Bound(x + 1), Bound(y + 1), Bound(x + w + 4), Bound(y + n + 1));
  for (int i = 1; i <= n; ++i) {
    GotoXY(2, Byte(i));
    WriteText(InfoLine(box, i));
  }
  SetWindowBounds(1, 1, 80, 25);
}

void ShowInfoBox(std::uint8_t number) {
  InfoBoxRecord& box = InfoBox(number);
  MouseHide();
  PushScreen();
  ReadPointerRowFirst();
  box.y = Byte(Registry().PointerRow + 1);
  box.x = Byte(Registry().PointerColumn + 1);
  DrawInfoBox(number);
  MouseShow();
  // A button still held from the action that opened the box does not close it.
  WaitForRelease();
  while (MouseButtons() == 0) {
  }
  WaitForRelease();
  MouseHide();
  PopScreen();
  MouseShow();
}

}  // namespace tabulon
