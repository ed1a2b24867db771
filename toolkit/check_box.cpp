/*
 * Draws the check boxes of the current layer and flips them on a click. Creation adds a record and
 * paints it; a click is matched against those records and handed to ToggleCheckBox. The state is
 * held twice, in the record and in CheckState, so a change has to write both.
 */
#include "toolkit/check_box.h"

#include "console/mouse.h"
#include "console/text_screen.h"
#include "toolkit/colors.h"
#include "toolkit/registry.h"

namespace tabulon {
namespace {

std::uint8_t MarkFor(int state) { return state != 0 ? kCheckMarkChar : ' '; }

}  // namespace

void CreateCheckBox(std::uint8_t x, std::uint8_t y, std::uint8_t state, const PString& label) {
  WidgetRecord& box = AddRecord(CurrentTables().check_boxes);
  box.x = x;
  box.y = y;
  box.width = Byte(static_cast<int>(label.size()) + 4);
  box.height = 1;
  box.state = state;
  box.text = label;
  SelectColors(Colors().CheckMark);
  GotoXY(x, y);
  WriteRepeated(' ', 1);
  WriteRepeated(MarkFor(state), 1);
  WriteRepeated(' ', 1);
  // The label in the body's colours, so that it blends with the window under it.
  SelectColors(Colors().WindowBody);
  WriteRepeated(' ', 1);
  WriteText(label);
  // The new record is the last one, so the count is its number.
  CheckState(CurrentTables().check_boxes.count) = state;
}

void ToggleCheckBox(std::uint8_t number) {
  WidgetRecord& box = CheckBox(number);
  // The pointer must be off the cell while it is redrawn, or the driver could put the old mark
  // back.
  MouseHide();
  SelectColors(Colors().CheckMark);
  GotoXY(Byte(box.x + 1), box.y);
  box.state = box.state == 0 ? 1 : 0;
  WriteRepeated(MarkFor(box.state), 1);
  CheckState(number) = box.state;
  MouseShow();
}

void ClickCheckBox() {
  const int n = ReleasedOnOneRowWidget(CurrentTables().check_boxes);
  if (n != 0) ToggleCheckBox(Byte(n));
}

void SetCheckBoxHint(std::uint8_t number, const PString& hint) { CheckBox(number).hint = hint; }

}  // namespace tabulon
