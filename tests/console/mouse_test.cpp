// The mouse interface over the emulated driver: presence, buttons and the
// rounding of driver units to cells.
#include "platform/input.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/mouse.h"
#include "tests/console/console_fixture.h"
#include "tests/support/cases.h"

namespace tabulon {
namespace {

using MouseTest = ConsoleTest;

void PostMove(std::uint16_t x, std::uint16_t y) {
  platform::InputEvent move;
  move.kind = platform::InputEvent::Kind::kMove;
  move.x = x;
  move.y = y;
  platform::PostInput(move);
}

void PostPress(platform::MouseButton button) {
  platform::InputEvent press;
  press.kind = platform::InputEvent::Kind::kPress;
  press.button = button;
  platform::PostInput(press);
}

TEST_F(MouseTest, ResetReportsTheDriver) {
  EXPECT_TRUE(MouseReset());
  platform::SetMousePresent(false);
  EXPECT_FALSE(MouseReset()) << "no driver: AX comes back 0";
}

// Only AX is set for the reset; a stale FFFFh elsewhere in the record, or
// left in AX by an earlier call, must not count as a driver.
TEST_F(MouseTest, ResetWithoutDriverIgnoresWhatTheRecordHeld) {
  platform::SetMousePresent(false);
  MouseInterface().registers.AX = 0xFFFF;
  MouseInterface().registers.BX = 0xFFFF;
  EXPECT_FALSE(MouseReset());
}

TEST_F(MouseTest, ShowAndHideReachTheDriverWithoutTheRecord) {
  MouseInterface().registers.AX = 0x1234;
  MouseShow();
  EXPECT_TRUE(platform::PointerVisible());
  MouseHide();
  EXPECT_FALSE(platform::PointerVisible());
  EXPECT_EQ(MouseInterface().registers.AX, 0x1234);
}

TEST_F(MouseTest, DriverUnitsRoundToTheNearestCell) {
  struct Case {
    std::uint16_t units;
    int cell;
  };
  static constexpr Case kCases[] = {
      // units  cell
      {0, 1},
      {3, 1},
      {4, 2},     // a half rounds up
      {11, 2},
      {12, 3},    // 1.5 rounds to 2
      {192, 25},
      {632, 80},
  };
  platform::SetHoldPolls(0);
  support::ForEachCase(kCases, [&](const auto& c) {
    PostMove(c.units, 0);
    EXPECT_EQ(int(MouseColumn()), c.cell);
    if (c.units > 192) return;  // below the last row: the driver clamps y
    PostMove(0, c.units);
    EXPECT_EQ(int(MouseRow()), c.cell);
  });
}

TEST_F(MouseTest, ButtonsPassTheDriverByteOnUnchanged) {
  platform::SetHoldPolls(0);
  PostPress(platform::MouseButton::kLeft);
  EXPECT_EQ(MouseButtons(), 1);
  PostPress(platform::MouseButton::kRight);
  EXPECT_EQ(MouseButtons(), 3);
}

TEST_F(MouseTest, EveryReadIsItsOwnDriverCall) {
  const std::uint64_t before = platform::Mouse().position_calls;
  MouseButtons();
  MouseColumn();
  MouseRow();
  EXPECT_EQ(platform::Mouse().position_calls, before + 3);
}

TEST_F(MouseTest, SetFarTablePointsEsBpAtACopy) {
  const std::uint8_t table[] = {0xC3, 0x66, 0x3C};
  platform::RegisterRecord regs;
  SetFarTable(regs, table, sizeof table);
  EXPECT_EQ(platform::PeekByte(regs.ES, regs.BP), 0xC3);
  EXPECT_EQ(platform::PeekByte(regs.ES, static_cast<std::uint16_t>(regs.BP + 2)), 0x3C);
}

TEST_F(MouseTest, CallInterruptStoresTheServiceFlags) {
  platform::RegisterRecord regs;
  regs.AX = 0x0100;  // key available?
  regs.Flags = 0;
  CallInterrupt(0x16, regs);
  EXPECT_NE(regs.Flags & platform::kZeroFlag, 0) << "empty buffer: ZF set";
}

}  // namespace
}  // namespace tabulon
