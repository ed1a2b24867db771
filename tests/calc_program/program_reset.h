// Every module the calculator uses back to its state at program start, for
// running the program more than once in one process. The run time frees
// its whole heap when a run ends, so the toolkit's records of the last run
// are dropped here, never freed a second time.
#pragma once

#include "calc/engine.h"
#include "calc/program/calculator.h"
#include "calc/program/options.h"
#include "console/screen_stack.h"
#include "console/text_screen.h"
#include "console/video_setup.h"
#include "fault/fault_reporter.h"
#include "platform/machine.h"
#include "swapstore/swap_store.h"
#include "toolkit/toolkit.h"

namespace tabulon::testing {

inline void ForgetProgramState() {
  platform::ResetMachine();
  Registry() = RegistryState{};
  ResetColors();
  ResetWindowState();
  ResetPopupMenuState();
  Startup() = StartupState{};
  ResetSwapStore();
  ResetFaultReporter();
  Console() = ConsoleState{};
  ResetTextScreen();
  ResetScreenSaveStack();
  ResetEngineState();
  ResetCalculatorState();
  ResetOptionState();
}

}  // namespace tabulon::testing
