#include "toolkit/push_button.h"

#include "console/mouse.h"
#include "console/text_screen.h"
#include "toolkit/colors.h"
#include "toolkit/registry.h"

namespace tabulon {
namespace {

// Rows y and y + 2 blank, row y + 1 two blanks, the caption, two blanks.
void DrawBlock(int x, int y, const PString& caption) {
  const int blanks = static_cast<int>(caption.size()) + 4;
  GotoXY(Byte(x), Byte(y));
  WriteBlanks(blanks);
  GotoXY(Byte(x), Byte(y + 1));
  WriteBlanks(2);
  WriteText(caption);
  WriteBlanks(2);
  GotoXY(Byte(x), Byte(y + 2));
  WriteBlanks(blanks);
}

// The first button, from 1 to the count, under the pointer; 0 for none.
int ButtonUnderPointer() {
  const int c = Registry().PointerColumn;
  const int r = Registry().PointerRow;
  for (int n = 1; n <= CurrentTables().push_buttons.count; ++n) {
    const WidgetRecord& button = PushButton(n);
    if (button.y <= r && r < button.y + button.height && button.x <= c && c < button.x + button.width) {
      return n;
    }
  }
  return 0;
}

// Redraws only when the hot button changes: the low seven bits of
// ButtonChoice name the button drawn hot.
void MakeHot(int n, int flag) {
  if ((ButtonChoice() & 0x7F) != n) DrawPushButtons(Byte(n));
  ButtonChoice() = Byte(n + flag);
}

}  // namespace

void CreatePushButton(std::uint8_t x, std::uint8_t y, std::uint8_t highlighted,
                      const PString& caption) {
  WidgetRecord& button = AddRecord(CurrentTables().push_buttons);
  button.x = x;
  button.y = y;
  button.width = Byte(PushButtonWidth(caption.size()));
  button.height = kPushButtonHeight;
  button.state = highlighted;
  button.text = caption;
  SelectColors(highlighted != 0 ? Colors().ButtonHot : Colors().ButtonNormal);
  DrawBlock(x, y, caption);
  if (highlighted != 0) ButtonChoice() = CurrentTables().push_buttons.count;
}

void DrawPushButtons(std::uint8_t hot) {
  const WidgetRecord& hot_button = PushButton(hot);
  MouseHide();
  SelectColors(Colors().ButtonNormal);
  for (int n = 1; n <= CurrentTables().push_buttons.count; ++n) {
    if (n == hot) continue;
    const WidgetRecord& button = PushButton(n);
    DrawBlock(button.x, button.y, button.text);
  }
  SelectColors(Colors().ButtonHot);
  DrawBlock(hot_button.x, hot_button.y, hot_button.text);
  MouseShow();
}

void ClickPushButton() {
  WaitForRelease();
  ReadPointer();
  const int n = ButtonUnderPointer();
  if (n != 0) MakeHot(n, 0);
}

void HighlightButtonUnderMouse() {
  ReadPointer();
  const int n = ButtonUnderPointer();
  if (n != 0) MakeHot(n, kHoverFlag);
}

}  // namespace tabulon
