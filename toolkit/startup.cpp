#include "toolkit/startup.h"

#include "console/mouse.h"
#include "console/screen_stack.h"
#include "console/text_screen.h"
#include "console/video_setup.h"
#include "fault/fault_reporter.h"
#include "platform/machine.h"
#include "swapstore/swap_store.h"
#include "toolkit/colors.h"
#include "toolkit/popup_menu.h"
#include "toolkit/registry.h"
#include "toolkit/window.h"

namespace tabulon {
namespace {

StartupState startup_state;

constexpr std::uint16_t kColorTextMode = 3;

}  // namespace

StartupState& Startup() { return startup_state; }

void StartProgram() {
  StartConsole();
  ResetTextScreen();
  SetDefaultColors();
  ResetScreenSaveStack();
  InstallFaultReporter();
  StartSwapStore();
}

void SetUpVideo() {
  EnableVideoAddressing();
  EnableScreenRefresh();
  SetTextMode(kColorTextMode);
  DisableBlink();
  RemapPalette();
}

// After the mode set, which loads the standard font.
void LoadToolkitGlyphs() {
  LoadCharacterBitmaps(startup_state.GlyphRegisters, kFirstToolkitGlyph, kToolkitGlyphs, 2);
}

void StartToolkit() {
  SelectLayer(1);
  CreateClipboardMenus();
  OpenDisplaySwap();
  SetUpVideo();
  LoadToolkitGlyphs();
  ClearShiftStates();
  FlushKeyboard();
  HideCursor();
  SendVideoFunction4FFF();
}

// Windows are not disposed of here; the run time frees what its heap still
// holds at exit.
void EndToolkit() {
  DisposeAllWidgets();
  FlushKeyboard();
  SetTextMode(Console().LastTextMode);
  if (DisplaySwapReady()) CloseSwapStore();
}

void ResetToolkit() {
  Registry() = RegistryState{};
  Colors() = ColorScheme{};
  Windows() = WindowState{};
  PopupMenus() = PopupMenuState{};
  startup_state = StartupState{};
}

// Each layer resets its own records, the swap store first, while the file
// services still know its handle; the machine last.
void ResetProgram() {
  ResetSwapStore();
  ResetFaultReporter();
  ResetToolkit();
  ResetConsole();
  platform::ResetMachine();
}

}  // namespace tabulon
