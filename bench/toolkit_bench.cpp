// The toolkit's costs on the calculator's screen: a click dispatched over
// the 28-key keypad, the keypad's redraw, one step of the window drag, a
// popup menu opened and closed; beside them one full-screen 4000-byte copy,
// the unit every overlay pays twice.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "calc/engine.h"
#include "console/mouse.h"
#include "console/screen_stack.h"
#include "console/text_screen.h"
#include "console/video_setup.h"
#include "platform/input.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/mouse.h"
#include "toolkit/toolkit.h"

namespace tabulon {
namespace {

// The calculator's window and widgets in layer 1, built as its build does.
void BuildCalculatorScreen() {
  ResetProgram();
  StartConsole();
  ResetTextScreen();
  SetDefaultColors();
  ResetScreenSaveStack();
  SelectLayer(1);
  CreateClipboardMenus();
  platform::SetHoldPolls(0);  // every posted event applies at the next poll
  CreateWindow(1, 1, 45, 20, 1, "Tabulon");
  CreatePopupMenu();
  AddMenuItem(1, "Restart Program");
  AddMenuItem(1, "Shut Program");
  AddMenuItem(1, "");
  AddMenuItem(1, "Display Program Information");
  SetLabelColors(16, 7);
  CreateLabel(3, 3, "  ");
  CreateLabel(5, 3, PString(std::string(40, ' ')));
  SetButtonColors(31, 2, 7, 3);
  for (const KeyRecord& key : kKeys) CreatePushButton(key.column, key.row, 0, PString(key.label));
  CreateCheckBox(3, 18, 1, "Enable sensitive button");
  CreateCheckBox(3, 19, 1, "Use vivid colors");
  MouseShow();
}

void PostMove(int column, int row) { platform::PostPointerAt(column, row); }

// A click released on the key already hot: every handler runs, nothing is redrawn.
void BM_DispatchClickSameKey(benchmark::State& state) {
  BuildCalculatorScreen();
  PostMove(19, 6);
  DispatchClick();
  for (auto _ : state) {
    DispatchClick();
    benchmark::DoNotOptimize(ButtonChoice());
  }
}
BENCHMARK(BM_DispatchClickSameKey);

// Clicks alternating between "7" and "8": each one redraws the keypad.
void BM_DispatchClickNewKey(benchmark::State& state) {
  BuildCalculatorScreen();
  bool left = false;
  for (auto _ : state) {
    left = !left;
    PostMove(left ? 19 : 24, 6);
    DispatchClick();
    benchmark::DoNotOptimize(ButtonChoice());
  }
}
BENCHMARK(BM_DispatchClickNewKey);

void BM_DrawPushButtons(benchmark::State& state) {
  BuildCalculatorScreen();
  for (auto _ : state) {
    DrawPushButtons(9);
    benchmark::DoNotOptimize(platform::ColorTextPage()[0]);
  }
}
BENCHMARK(BM_DrawPushButtons);

// One step of dragging the 46 x 21 calculator window by one column.
void BM_RedrawMovedWindow(benchmark::State& state) {
  BuildCalculatorScreen();
  PostMove(5, 1);
  ReadPointer();
  WidgetRecord& window = Window(1);
  for (int c = window.x; c <= window.x + window.width; ++c)
    for (int r = window.y; r <= window.y + window.height; ++r)
      Windows().DragImage[(c - 1) * platform::kScreenRows + (r - 1)] = LoadCell(c, r);
  for (auto _ : state) {
    Windows().OldX = window.x;
    Windows().OldY = window.y;
    window.x = window.x == 1 ? 2 : 1;
    RedrawMovedWindow(1);
    benchmark::DoNotOptimize(platform::ColorTextPage()[0]);
  }
}
BENCHMARK(BM_RedrawMovedWindow);

// A host that clicks whenever the program waits: a press while the buttons
// are up, a release while one is down.
void ClickingPump(bool) {
  platform::PostInput(platform::ButtonEvent(platform::MouseButton::kLeft, platform::Mouse().buttons == 0));
}

// The program menu opened at the pointer, one pass of its loop, closed by the click.
void BM_PopupMenuOpenAndClose(benchmark::State& state) {
  BuildCalculatorScreen();
  PostMove(10, 5);
  MouseButtons();
  platform::SetInputPump(&ClickingPump);
  for (auto _ : state) {
    RunPopupMenu(1);
    benchmark::DoNotOptimize(MenuChoice(1));
  }
  platform::SetInputPump(nullptr);
}
BENCHMARK(BM_PopupMenuOpenAndClose);

void BM_FullScreenCopy(benchmark::State& state) {
  BuildCalculatorScreen();
  static std::uint8_t copy[platform::kTextPageBytes];
  for (auto _ : state) {
    std::memcpy(copy, platform::ColorTextPage(), sizeof(copy));
    benchmark::DoNotOptimize(copy);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FullScreenCopy);

}  // namespace
}  // namespace tabulon

BENCHMARK_MAIN();
