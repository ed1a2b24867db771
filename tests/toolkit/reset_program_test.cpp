// A new session in the same process: ResetProgram puts the machine and every
// module beneath the programs back to program start.
#include <gtest/gtest.h>

#include "console/mouse.h"
#include "console/screen_stack.h"
#include "console/text_screen.h"
#include "console/video_setup.h"
#include "fault/fault_reporter.h"
#include "platform/input.h"
#include "platform/mouse.h"
#include "platform/runtime.h"
#include "swapstore/swap_store.h"
#include "toolkit/toolkit.h"

namespace tabulon {
namespace {

// What a session leaves behind in each module, and whether it is gone.
TEST(ResetProgram, EveryModuleIsBackAtProgramStart) {
  // Gives the setup a known start whatever ran before in this process; the second call below is
  // the one under test.
  ResetProgram();
  SelectLayer(1);
  CreatePushButton(1, 1, 0, "x");
  CreateWindow(1, 1, 10, 5, 1, "w");
  MouseInterface().registers.BX = 3;
  MouseInterface().registers.CX = 632;
  TextScreen().CurrentAttribute = 0x1F;
  SetWindowBounds(5, 5, 9, 9);
  // The count is set without any push and one byte of slot 3 is written directly, so a reset that
  // only zeroed the count would leave 0x41 behind and fail the check below.
  ScreenSaveStack().SnapshotCount = 3;
  ScreenSaveStack().SnapshotSlots[3][7] = 0x41;
  Console().HeldExtendedByte = true;
  Console().LastTextMode = 7;
  FaultReporter().FaultMessage = "x";
  Colors().MenuBody = ColorPair{1, 2};
  Windows().OldX = 4;
  Clipboard() = "text";
  Startup().GlyphRegisters.DX = 0xFA;
  SwapStore().DisplaySwapReady = true;
  platform::SetMousePresent(false);
  platform::PostInput(platform::InputEvent{});

  ResetProgram();

  // The widgets were created with layer 1 selected and the reset puts the selection back to 0, so
  // the tables are read straight from the registry, not through the current layer.
  EXPECT_EQ(Registry().CurrentLayer, 0);
  EXPECT_EQ(Registry().layers[0].push_buttons.count, 0);
  EXPECT_EQ(Registry().layers[0].windows.count, 0);
  EXPECT_EQ(platform::HeapBlockCount(), 0u) << "the heap is emptied as a whole";
  EXPECT_EQ(MouseInterface().registers.BX, 0);
  EXPECT_EQ(MouseInterface().registers.CX, 0);
  // Program start is not all zeros: attribute 0x07, the window from column 1 to row 25, text mode
  // 3 and a present mouse each need their own value restored.
  EXPECT_EQ(TextScreen().CurrentAttribute, 0x07);
  EXPECT_EQ(TextScreen().window.Left, 1);
  EXPECT_EQ(TextScreen().window.Bottom, 25);
  EXPECT_EQ(ScreenSaveStack().SnapshotCount, 0);
  EXPECT_EQ(ScreenSaveStack().SnapshotSlots[3][7], 0) << "the slots hold zero bytes at program start";
  EXPECT_FALSE(Console().HeldExtendedByte);
  EXPECT_EQ(Console().LastTextMode, 3);
  EXPECT_TRUE(FaultReporter().FaultMessage.empty());
  EXPECT_EQ(Colors().MenuBody.foreground, 0);
  EXPECT_EQ(Windows().OldX, 0);
  EXPECT_TRUE(Clipboard().empty());
  EXPECT_EQ(Startup().GlyphRegisters.DX, 0);
  EXPECT_FALSE(SwapStore().DisplaySwapReady);
  EXPECT_TRUE(platform::Mouse().present);
  EXPECT_EQ(platform::PendingInputCount(), 0u);
}

}  // namespace
}  // namespace tabulon
