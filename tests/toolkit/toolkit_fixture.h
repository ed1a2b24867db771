// Shared fixture of the toolkit tests: a freshly reset PC with the console
// started, the colour defaults, layer 1 and the clipboard menus, and a
// scripted host that drives the pointer.
//
// Input is posted as the host would post it and applied by the mouse driver
// at its pace (every event held for a few polls). When the queue runs dry
// while the program keeps polling, the host's pump runs the next scripted
// step (look at the screen, post more input) once the program has polled
// idle for a few calls, as a person acts only after the screen has settled;
// while no step can run (none left, or the next one never gets ready) it
// counts idle polls and finally asks the program to end, so that an
// operation that never returns fails its test instead of hanging it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "console/mouse.h"
#include "console/screen_stack.h"
#include "console/text_screen.h"
#include "console/video_setup.h"
#include "platform/input.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/mouse.h"
#include "platform/runtime.h"
#include "toolkit/toolkit.h"

namespace tabulon::testing {

using platform::MouseButton;

inline constexpr long kIdlePumpLimit = 200000;
inline constexpr long kSettlePolls = 4;

struct HostStep {
  std::function<bool()> ready;  // the step waits until this holds
  std::function<void()> run;
};

struct HostScript {
  std::deque<HostStep> steps;
  long idle_pumps = 0;
  long settled = 0;  // idle polls since the last step ran
};

inline HostScript& Script() {
  static HostScript script;
  return script;
}

inline void ScriptPump(bool) {
  HostScript& script = Script();
  const bool due = !script.steps.empty() && script.settled >= kSettlePolls && script.steps.front().ready();
  if (due) {
    HostStep step = std::move(script.steps.front());
    script.steps.pop_front();
    script.settled = 0;
    script.idle_pumps = 0;
    step.run();
    return;
  }
  ++script.settled;
  // A step that never gets ready (an overlay that never shows) stops the
  // program as surely as a script that has run out.
  if (++script.idle_pumps > kIdlePumpLimit) platform::RequestProgramEnd();
}

// The host as every test starts with it: every event held for three polls
// (see ToolkitTest::SetUp), the script's pump. Also run after the host has
// stopped a call: the driver ends a program only once and then ignores all
// input, so without it the next blocking call of the test would spin for ever.
inline void StartHost() {
  platform::ResetInput();
  platform::SetHoldPolls(3);
  platform::SetInputPump(&ScriptPump);
  Script().idle_pumps = 0;
  Script().settled = 0;
}

// Pointer and buttons, as the host posts them.
inline void MoveTo(int column, int row) { platform::PostPointerAt(column, row); }
inline void Press(MouseButton button = MouseButton::kLeft) { platform::PostButtonDown(button); }
inline void Release(MouseButton button = MouseButton::kLeft) { platform::PostButtonUp(button); }
// A step given to a host with nothing left to do waits for the program to
// settle from now on, not from the host's last step: idle polls from before
// (an earlier call's loop) would let it act on the first poll of the next
// call, inside the release wait that an overlay runs before its own loop.
inline void Given(HostStep step) {
  if (Script().steps.empty()) Script().settled = 0;
  Script().steps.push_back(std::move(step));
}
// A later step of the host, run when the program has used up the input so far.
inline void Then(std::function<void()> step) {
  Given({[] { return true; }, std::move(step)});
}
// A step that waits until an overlay (menu, box, tip) is on the screen with
// the pointer shown again: the program is in the overlay's loop.
inline bool OverlayShown() { return ScreenSaveStack().SnapshotCount > 0 && platform::PointerVisible(); }
inline void ThenInOverlay(std::function<void()> step) {
  Given({&OverlayShown, std::move(step)});
}

// Polls the driver until every posted event has been applied.
inline void ApplyPending() {
  while (platform::PendingInputCount() > 0) MouseButtons();
}
// The state the main loop sees before it calls DispatchClick: pointer at
// (column, row) with the left button down.
inline void PressAt(int column, int row) {
  MoveTo(column, row);
  Press();
  ApplyPending();
}
// A left click at (column, row) as one pass of a main loop takes it: the
// press applied, the release posted, then the widget's click step (its
// handler, such as ClickPushButton).
inline void ClickAt(int column, int row, void (*handler)()) {
  PressAt(column, row);
  Release();
  handler();
}
inline void PointerAt(int column, int row) {
  MoveTo(column, row);
  ApplyPending();
}

// The colour text page.
inline std::vector<std::uint8_t> Screen() {
  const std::uint8_t* page = platform::ColorTextPage();
  return std::vector<std::uint8_t>(page, page + platform::kTextPageBytes);
}
inline std::uint8_t CharAt(int column, int row) { return LoadCell(column, row) & 0xFF; }
inline std::uint8_t AttrAt(int column, int row) { return LoadCell(column, row) >> 8; }
inline std::string TextAt(int column, int row, int length) {
  std::string text;
  for (int i = 0; i < length; ++i) text += static_cast<char>(CharAt(column + i, row));
  return text;
}
// Gives every cell its own character and attribute, so that a restore from
// the wrong place shows.
inline std::uint16_t PatternCell(int column, int row) {
  return static_cast<std::uint16_t>(((column * 3 + row * 7) & 0xFF) | (((column + 5 * row) & 0x7F) << 8));
}
inline void FillPattern() {
  for (int c = 1; c <= platform::kScreenColumns; ++c) {
    for (int r = 1; r <= platform::kScreenRows; ++r) StoreCell(c, r, PatternCell(c, r));
  }
}
// A cell no toolkit drawing writes: tells whether a region was redrawn.
inline constexpr std::uint16_t kMarker = 0x1E01;

// The fatal fault a call ends with, 0 when it returns.
template <class Call>
std::uint16_t FaultOf(Call call) {
  platform::Runtime().exit_code = 0;
  try {
    call();
  } catch (const platform::EndRequest&) {
    StartHost();
    return 0xFFFF;
  } catch (...) {
    return platform::Runtime().exit_code;
  }
  return 0;
}
// True when a blocking call had to be stopped by the host (it never returned).
template <class Call>
bool StoppedByHost(Call call) {
  try {
    call();
  } catch (const platform::EndRequest&) {
    StartHost();
    return true;
  }
  return false;
}

// Between the cases of one test: the toolkit's tables emptied (their records
// freed through the heap) and its other records zeroed; the machine, the
// console and the host's script stay as they are.
inline void DiscardToolkitState() {
  FreeBothLayers();
  ResetToolkit();
}

class ToolkitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgram();
    StartConsole();
    ResetTextScreen();
    SetDefaultColors();
    ResetScreenSaveStack();
    SelectLayer(1);
    CreateClipboardMenus();
    Script() = HostScript{};
    // Every blocking loop of the toolkit polls three times a pass (column,
    // row, buttons), and an overlay reads row and column once as it opens.
    // With each event held for three polls, moves are applied at a pass's
    // first read: no pass sees half of a diagonal move, and an overlay opens
    // where the pointer was when it was called.
    StartHost();
    MouseShow();  // the pointer is shown, as after the program's build
  }
  void TearDown() override {
    EXPECT_TRUE(Script().steps.empty()) << "the program returned before the host's last steps";
    Script() = HostScript{};
    ResetProgram();
  }
};

}  // namespace tabulon::testing
