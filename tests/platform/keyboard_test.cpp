// The keyboard BIOS and its 15-key buffer in the BIOS data area.
#include <gtest/gtest.h>

#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/video.h"

namespace tabulon::platform {
namespace {

RegisterRecord Call(std::uint16_t ax) {
  RegisterRecord regs;
  regs.AX = ax;
  Interrupt(0x16, regs);
  return regs;
}

class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetMachine(); }
};

TEST_F(KeyboardTest, KeysComeOutInOrderAndStatusDoesNotRemove) {
  PushKey(0x1E, 'a');
  PushKey(0x48, 0x00);
  const RegisterRecord status = Call(0x0100);
  EXPECT_EQ(status.Flags & kZeroFlag, 0);
  EXPECT_EQ(status.AX, 0x1E61);
  EXPECT_EQ(KeysWaiting(), 2);
  EXPECT_EQ(Call(0x0000).AX, 0x1E61);
  EXPECT_EQ(Call(0x0000).AX, 0x4800);
  EXPECT_NE(Call(0x0100).Flags & kZeroFlag, 0);
}

TEST_F(KeyboardTest, FullBufferDropsTheSixteenthKeyWithABell) {
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(PushKey(0x02, static_cast<std::uint8_t>('a' + i))) << i;
  EXPECT_FALSE(PushKey(0x03, 'z'));
  EXPECT_EQ(KeysWaiting(), 15);
  EXPECT_EQ(Video().bells, 1u);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(Low(Call(0x0000).AX), 'a' + i);
  EXPECT_TRUE(PushKey(0x03, 'z')) << "the ring wraps and takes keys again";
  EXPECT_EQ(Low(Call(0x0000).AX), 'z');
}

TEST_F(KeyboardTest, WaitingWithNothingToComeGivesKeyZero) {
  EXPECT_EQ(Call(0x0000).AX, 0);
}

// The ring pointers are in memory the program can write; a pointer that
// names no slot is taken as the ring's start instead of indexing elsewhere.
TEST_F(KeyboardTest, CorruptRingPointersStayInsideTheRing) {
  PokeByte(kBiosDataSegment, kBdaKeyBufferTail, 0xFF);
  PokeByte(kBiosDataSegment, kBdaKeyBufferTail + 1, 0xFF);
  EXPECT_EQ(KeysWaiting(), 0);
  EXPECT_TRUE(PushKey(0x1C, 0x0D));
  EXPECT_EQ(Call(0x0000).AX, 0x1C0D);
}

}  // namespace
}  // namespace tabulon::platform
