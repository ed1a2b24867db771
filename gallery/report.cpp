// The gallery's result line: after each click, the result values the
// handlers left are compared with those last reported. Handlers run in the
// dispatcher's order, so of several changes the one checked last here (the
// latest in that order) is reported.
#include <algorithm>
#include <string>

#include "gallery/gallery.h"
#include "swapstore/swap_store.h"
#include "toolkit/toolkit.h"

namespace tabulon {
namespace {

std::string Number(int value) { return std::to_string(value); }

void CheckInputs(SeenValues& seen, std::string& report) {
  for (int n = 1; n <= kInputLines && n <= CurrentTables().input_lines.count; ++n) {
    const Text80& text = InputLine(n).text;
    if (text == seen.inputs[n - 1]) continue;
    seen.inputs[n - 1] = text;
    report = "Input " + Number(n) + ": " + text.Str();
  }
}

void CheckRadioAndChecks(SeenValues& seen, std::string& report) {
  if (RadioChoice() != seen.radio) {
    seen.radio = RadioChoice();
    const bool named = seen.radio >= 1 && seen.radio <= CurrentTables().radio_buttons.count;
    report = "Radio " + Number(seen.radio) + (named ? ": " + RadioButton(seen.radio).text.Str() : "");
  }
  for (int n = 1; n <= kCheckBoxes && n <= CurrentTables().check_boxes.count; ++n) {
    if (CheckState(n) == seen.checks[n - 1]) continue;
    seen.checks[n - 1] = CheckState(n);
    report = "Check box " + Number(n) + " " + CheckBox(n).text.Str() + (CheckState(n) ? ": on" : ": off");
  }
}

// Clicks, not states: each is taken and cleared, so a second click on the
// same button or label is reported again.
void CheckLabelAndButton(std::string& report) {
  if (LabelChoice() != 0) {
    report = "Label " + Number(LabelChoice()) + ": " + Label(LabelChoice()).text.Str();
    LabelChoice() = 0;
  }
  const int button = ButtonChoice();
  if (button >= 1 && button <= CurrentTables().push_buttons.count) {
    report = "Button " + Number(button) + ": " + PushButton(button).text.Str();
    ButtonChoice() = 0;
  }
}

void CheckGaugesListsAndPages(SeenValues& seen, std::string& report) {
  for (int n = 1; n <= kGauges && n <= CurrentTables().gauges.count; ++n) {
    if (GaugeChoice(n) == seen.gauges[n - 1]) continue;
    seen.gauges[n - 1] = GaugeChoice(n);
    report = "Gauge " + Number(n) + ": " + Number(GaugeChoice(n)) + " of " + Number(Gauge(n).maximum);
  }
  if (CurrentTables().list_boxes.count >= kFruitList && ListChoice(kFruitList) != seen.list) {
    seen.list = ListChoice(kFruitList);
    ListBoxRecord& list = ListBox(kFruitList);
    // Named only when the number is one of the box's items and item slots.
    const int named_items = std::min<int>(list.item_count, kListItemSlots);
    const bool named = seen.list >= 1 && seen.list <= named_items;
    report = "List item " + Number(seen.list) + (named ? ": " + ListItem(list, seen.list).Str() : "");
  }
  if (CurrentTables().paged_lists.count >= kCodePageList && PagedChoice(kCodePageList) != seen.paged) {
    seen.paged = PagedChoice(kCodePageList);
    const PString line = ReadSwapRecord(PagedListSwapPage(kCodePageList), seen.paged);
    report = "Paged line " + Number(seen.paged) + ": " + line.Str();
  }
}

}  // namespace

PString ReportChanges(SeenValues& seen) {
  std::string report;
  CheckInputs(seen, report);
  CheckRadioAndChecks(seen, report);
  CheckLabelAndButton(report);
  CheckGaugesListsAndPages(seen, report);
  return PString(report);
}

}  // namespace tabulon
