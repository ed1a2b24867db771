#include "toolkit/label.h"

#include "console/text_screen.h"
#include "toolkit/colors.h"
#include "toolkit/registry.h"

namespace tabulon {

void CreateLabel(std::uint8_t x, std::uint8_t y, const PString& text) {
  LabelRecord& label = AddRecord(CurrentTables().labels);
  label.x = x;
  label.y = y;
  label.width = Byte(static_cast<int>(text.size()));
  label.height = 1;
  label.text = text;
  SelectColors(Colors().LabelText);
  GotoXY(x, y);
  WriteText(text);
}

void SetLabelText(std::uint8_t number, const PString& text) {
  LabelRecord& label = Label(number);
  PString shown = text;
  shown.Truncate(label.width);
  label.text = shown;
  SelectColors(Colors().LabelText);
  GotoXY(label.x, label.y);
  WriteBlanks(label.width);
  GotoXY(label.x, label.y);
  // The text cut to the width, not the record's copy: a label wider than 80
  // shows more than the record can keep.
  WriteText(shown);
}

void ClickLabel() {
  const int n = ReleasedOnOneRowWidget(CurrentTables().labels);
  if (n != 0) LabelChoice() = Byte(n);
}

}  // namespace tabulon
