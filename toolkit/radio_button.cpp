/*
 * Draws radio buttons and keeps one of them marked per layer. Creation with the selected flag and
 * clicks both end in SelectRadioButton, which rewrites the mark cells and RadioChoice together, so
 * screen and result agree.
 */
#include "toolkit/radio_button.h"

#include "console/mouse.h"
#include "console/text_screen.h"
#include "platform/memory.h"
#include "toolkit/colors.h"
#include "toolkit/registry.h"

namespace tabulon {
namespace {

inline constexpr int kMaxLabel = platform::kScreenColumns - 4;

void WriteMark(const WidgetRecord& button, std::uint8_t mark) {
  GotoXY(Byte(button.x + 1), button.y);
  WriteRepeated(mark, 1);
}

}  // namespace

void CreateRadioButton(std::uint8_t x, std::uint8_t y, std::uint8_t selected, const PString& label) {
  if (label.size() > kMaxLabel) platform::RunError(201);
  WidgetRecord& button = AddRecord(CurrentTables().radio_buttons);
  button.x = x;
  button.y = y;
  // Three mark cells, a blank and the label: "Red" gives 7, so a click on columns x to x + 6
  // counts.
  button.width = Byte(static_cast<int>(label.size()) + 4);
  button.height = 1;
  button.text = label;
  SelectColors(Colors().RadioMark);
  GotoXY(x, y);
  WriteBlanks(3);
  // The label in the body's colours, so that it blends with the window under it.
  SelectColors(Colors().WindowBody);
  WriteBlanks(1);
  WriteText(label);
  // AddRecord has already raised the count, so it is the new button's number.
  if (selected != 0) SelectRadioButton(CurrentTables().radio_buttons.count);
}

void SelectRadioButton(std::uint8_t number) {
  // Looked up first, so an invalid number ends the program before any mark is cleared.
  const WidgetRecord& chosen = RadioButton(number);
  MouseHide();
  SelectColors(Colors().RadioMark);
  for (int n = 1; n <= CurrentTables().radio_buttons.count; ++n) {
    if (n != number) WriteMark(RadioButton(n), ' ');
  }
  WriteMark(chosen, kRadioMarkChar);
  RadioChoice() = number;
  MouseShow();
}

void ClickRadioButton() {
  const int n = ReleasedOnOneRowWidget(CurrentTables().radio_buttons);
  // A release beside every button gives 0 and leaves the selection as it was.
  if (n != 0) SelectRadioButton(Byte(n));
}

void SetRadioButtonHint(std::uint8_t number, const PString& hint) { RadioButton(number).hint = hint; }

}  // namespace tabulon
