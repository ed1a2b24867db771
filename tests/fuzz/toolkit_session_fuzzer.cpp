// The toolkit with widgets the programs never make: the input first chooses
// up to 24 widgets of any kind, at any position and size (off the screen,
// 0 wide, 255 wide), with texts and hints of any length up to 80, then
// drives them with mouse and key events (session_events.h) through a loop
// like a program's: tips, the hover highlight, clicks, the popup menu and
// the information box.
//
//   input = options byte, widget count, count x 8 bytes of widgets, events
//   widget = kind, x, y, a, b, c, text choice, hint choice
//
// A creator may refuse what it cannot hold (a full table, a size that
// would divide by zero later): that is the range-check fault 201, a proper
// end. Every other end but 0 and the heap's 203 is a failure (a division
// by zero, a processor fault caught by the run time, an unhandled
// exception), and so is any write outside the text page or any sanitizer
// report.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "console/mouse.h"
#include "console/video_setup.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/runtime.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/session_events.h"
#include "toolkit/toolkit.h"

namespace tabulon::fuzz {
namespace {

struct WidgetSpec {
  std::uint8_t kind, x, y, a, b, c, text, hint;
};
std::vector<WidgetSpec> specs;
std::vector<Cell> cells;

PString TextChoice(std::uint8_t choice) {
  static constexpr std::size_t kLengths[] = {0, 1, 3, 11, 40, 75, 76, 79, 80};
  std::string text;
  const std::size_t length = kLengths[choice % (sizeof kLengths / sizeof kLengths[0])];
  for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('A' + (i + choice) % 26);
  return PString(text);
}

// Positions mostly on the screen, now and then just off it.
std::uint8_t Place(std::uint8_t b) { return static_cast<std::uint8_t>(b % 84); }

void Create(const WidgetSpec& w) {
  const std::uint8_t x = Place(w.x), y = Place(w.y) % 28;
  const PString text = TextChoice(w.text), hint = TextChoice(w.hint);
  Layer& layer = CurrentTables();
  switch (w.kind % 10) {
    case 0: CreateWindow(x, y, w.a, w.b, w.c & 1, text); break;
    case 1: CreateLabel(x, y, text); break;
    case 2: CreatePushButton(x, y, w.c & 1, text); break;
    case 3:
      CreateCheckBox(x, y, w.c & 1, text);
      SetCheckBoxHint(layer.check_boxes.count, hint);
      break;
    case 4:
      CreateRadioButton(x, y, w.c & 1, text);
      SetRadioButtonHint(layer.radio_buttons.count, hint);
      break;
    case 5:
      CreateInputLine(x, y, w.a, text);
      SetInputLineHint(layer.input_lines.count, hint);
      break;
    case 6:
      CreateListBox(x, y, w.a, w.b);
      for (int i = 0; i < w.c % 30; ++i) AddListItem(layer.list_boxes.count, TextChoice(static_cast<std::uint8_t>(i)));
      SetListBoxHint(layer.list_boxes.count, hint);
      break;
    case 7:
      CreateGauge(x, y, w.a, w.b, w.c);
      SetGaugeHint(layer.gauges.count, hint);
      break;
    case 8:
      CreatePagedList(x, y, w.a, w.b, w.c * 20);
      for (int line = 1; line <= w.c % 40; ++line) WritePagedLine(layer.paged_lists.count, line, TextChoice(static_cast<std::uint8_t>(line)));
      DrawPagedList(layer.paged_lists.count);
      SetPagedListHint(layer.paged_lists.count, hint);
      break;
    default:
      CreatePopupMenu();
      for (int i = 0; i < w.a % 27; ++i) AddMenuItem(layer.popup_menus.count, TextChoice(static_cast<std::uint8_t>(i * 3)));
      CreateInfoBox();
      for (int i = 0; i < w.b % 27; ++i) AddInfoLine(layer.info_boxes.count, TextChoice(static_cast<std::uint8_t>(i * 5)));
      break;
  }
}

void RightClick() {
  const Layer& layer = CurrentTables();
  if (layer.popup_menus.count == 0) {
    while (MouseButtons() != 0) {
    }
    return;
  }
  RunPopupMenu(1);
  if (MenuChoice(1) == 1 && layer.info_boxes.count >= 1) ShowInfoBox(1);
}

void RunToolkitProgram() {
  StartProgram();
  SetCtrlBreakCheck(false);
  StartToolkit();
  if (!MouseReset()) platform::Halt(0);
  try {
    for (const WidgetSpec& w : specs) Create(w);
    MouseShow();
    for (;;) {
      WatchHoverTips();
      if (CurrentTables().push_buttons.count != 0) HighlightButtonUnderMouse();
      if (MouseButtons() == 1) DispatchClick();
      if (MouseButtons() == 2) RightClick();
    }
  } catch (const platform::EndRequest&) {
  }
  MouseHide();
  EndToolkit();
}

}  // namespace
}  // namespace tabulon::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tabulon::fuzz::EnterScratchDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tabulon;
  using namespace tabulon::fuzz;
  if (size > 1200) return 0;
  reliability::SessionOptions options = SessionOptionsFrom(data, size);
  specs.clear();
  cells.clear();
  const std::size_t count = size > 0 ? data[0] % 25 : 0;
  std::size_t at = size > 0 ? 1 : 0;
  for (std::size_t i = 0; i < count && at + 8 <= size; ++i, at += 8) {
    const WidgetSpec w{data[at], data[at + 1], data[at + 2], data[at + 3],
                       data[at + 4], data[at + 5], data[at + 6], data[at + 7]};
    specs.push_back(w);
    cells.push_back({1 + Place(w.x) % platform::kScreenColumns, 1 + Place(w.y) % platform::kScreenRows});
  }
  cells.push_back({40, 13});
  UseFuzzEvents(data + at, size - at, cells.data(), cells.size());
  const reliability::SessionResult r = reliability::RunSession(RunToolkitProgram, NextFuzzEvent, options);
  Check(r.failure.empty(), r.failure);
  const int s = r.exit_status;
  Check(s == 0 || s == 201 || s == 203, "exit status " + std::to_string(s) + ": " + r.end_text);
  ::unlink("DISPLAY.SWP");  // a fault leaves it behind, as intended
  return 0;
}
