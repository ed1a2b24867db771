// The PC as DOS leaves it for a program, and the memory's address wrap.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/input.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/mouse.h"
#include "platform/runtime.h"
#include "platform/video.h"

namespace tabulon::platform {
namespace {

// Checks that a reset brings changed machine state back to what a DOS program starts with, and
// that block copies treat memory as a ring. The first test disturbs memory, keyboard, mouse and
// exit handler, resets, and reads the results through each module's own accessors.
void NoHandler() {}

TEST(MachineTest, ResetGivesThePcAsDosLeavesIt) {
  std::uint8_t glyphs[kFontChars][kGlyphRows] = {};
  glyphs['A'][5] = 0x7E;
  // Installed before the reset and expected after it: the standard font is what a reset goes back
  // to, so row 5 of 'A' must still read 7Eh.
  InstallStandardFont(glyphs);
  PokeByte(kColorTextSegment, 0, 'X');
  PokeByte(kBiosDataSegment, kBdaKeyboardFlags, 0x7F);
  PushKey(0x1E, 'a');
  SetMousePresent(false);
  SetExitHandler(NoHandler);

  ResetMachine();

  EXPECT_EQ(PeekByte(kBiosDataSegment, kBdaVideoMode), 3);
  // A cell is a character byte followed by its attribute byte, hence the step of 2.
  for (std::size_t i = 0; i < kTextPageBytes; i += 2) {
    ASSERT_EQ(ColorTextPage()[i], 0x20) << i;
    ASSERT_EQ(ColorTextPage()[i + 1], 0x07) << i;
  }
  EXPECT_EQ(Video().cursor_column, 0);
  EXPECT_EQ(Video().cursor_row, 0);
  EXPECT_TRUE(HardwareCursor().visible);
  EXPECT_EQ(Video().font['A'][5], 0x7E);
  EXPECT_EQ(0, std::memcmp(Video().palette, kDefaultPalette, sizeof kDefaultPalette));
  EXPECT_TRUE(Video().blink);
  EXPECT_EQ(PeekByte(kBiosDataSegment, kBdaKeyboardFlags), 0);
  EXPECT_EQ(KeysWaiting(), 0);
  EXPECT_TRUE(Mouse().present);
  EXPECT_FALSE(PointerVisible());
  EXPECT_EQ(PendingInputCount(), 0u);
  EXPECT_EQ(CurrentExitHandler(), nullptr);
}

TEST(MachineTest, BlockCopiesWrapAtOneMegabyte) {
  ResetMachine();
  const std::uint8_t data[4] = {1, 2, 3, 4};
  CopyToMemory(0xFFFF, 0x000E, data, sizeof data);  // linear FFFFEh: two bytes fit below the top
  // The raw bytes are checked before the copy back, since two copies that went wrong in the same
  // way would still agree with each other.
  EXPECT_EQ(MemoryBytes()[kMemoryBytes - 1], 2);
  EXPECT_EQ(MemoryBytes()[0], 3);
  EXPECT_EQ(MemoryBytes()[1], 4);
  std::uint8_t back[4] = {};
  CopyFromMemory(0xFFFF, 0x000E, back, sizeof back);
  EXPECT_EQ(0, std::memcmp(back, data, sizeof data));
}

}  // namespace
}  // namespace tabulon::platform
