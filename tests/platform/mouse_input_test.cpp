// The mouse driver and the pace at which queued host input reaches it.
#include <new>
#include <thread>

#include <gtest/gtest.h>

#include "platform/input.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/mouse.h"

namespace tabulon::platform {
namespace {

// Drives the mouse through interrupt 33h as a program would, and watches when queued host events
// become visible to it. Tests post events, then poll with function 3, which returns the buttons in
// BX and the position in CX and DX; it is the poll that applies an event, asks the pump for more
// or throws EndRequest. Some tests wait for a key through interrupt 16h instead, which takes from
// the same queue. The fixture resets both the machine and the pump's log, so no event, end request
// or count passes from one test to the next.
RegisterRecord Driver(std::uint16_t ax) {
  RegisterRecord regs;
  regs.AX = ax;
  Interrupt(0x33, regs);
  return regs;
}

// What the pump saw and how it should act: with end_on_call set, the pump asks for the program's
// end from inside the poll that called it.
struct PumpLog {
  int calls = 0;
  bool last_may_block = false;
  bool end_on_call = false;
};
PumpLog pump_log;

void RecordingPump(bool may_block) {
  ++pump_log.calls;
  pump_log.last_may_block = may_block;
  if (pump_log.end_on_call) RequestProgramEnd();
}

class MouseInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMachine();
    pump_log = PumpLog{};
  }
};

TEST_F(MouseInputTest, StartsHiddenAtTheScreenCentre) {
  const RegisterRecord state = Driver(0x0003);
  // Driver coordinates count 8 units per cell from 0, while pointer cells count from 1: 320 / 8 +
  // 1 = 41 and 96 / 8 + 1 = 13.
  EXPECT_EQ(state.CX, 320);
  EXPECT_EQ(state.DX, 96);
  EXPECT_EQ(PointerColumn(), 41);
  EXPECT_EQ(PointerRow(), 13);
  EXPECT_FALSE(PointerVisible());
}

// Taking visible as 0, the counter starts at -1 and goes 0, 0 (the extra show is ignored), -1, -2,
// -1, 0. Hides do add up, so two of them need two shows.
TEST_F(MouseInputTest, ShowCounter) {
  Driver(0x0001);
  EXPECT_TRUE(PointerVisible());
  Driver(0x0001);
  Driver(0x0002);
  EXPECT_FALSE(PointerVisible()) << "a show beyond visible is not counted";
  Driver(0x0002);
  Driver(0x0001);
  EXPECT_FALSE(PointerVisible());
  Driver(0x0001);
  EXPECT_TRUE(PointerVisible());
}

TEST_F(MouseInputTest, ResetHidesAndForgetsButtonsButKeepsThePosition) {
  PostPointerAt(10, 5);
  PostButtonDown(MouseButton::kLeft);
  // With no hold every poll applies the next event, so the two polls below take in the move and
  // then the button.
  SetHoldPolls(0);
  Driver(0x0003);
  Driver(0x0003);
  Driver(0x0001);
  const RegisterRecord reset = Driver(0x0000);
  EXPECT_EQ(reset.AX, 0xFFFF);
  EXPECT_EQ(reset.BX, 2);
  EXPECT_FALSE(PointerVisible());
  const RegisterRecord state = Driver(0x0003);
  EXPECT_EQ(state.BX, 0);
  // Cell (10, 5) from before the reset: (10 - 1) * 8 = 72 and (5 - 1) * 8 = 32.
  EXPECT_EQ(state.CX, 72);
  EXPECT_EQ(state.DX, 32);
}

TEST_F(MouseInputTest, AbsentDriverLeavesRegistersAlone) {
  SetMousePresent(false);
  RegisterRecord regs;
  regs.BX = 0x1234;
  Interrupt(0x33, regs);
  // AX 0 asks for a reset, which a present driver answers with FFFFh; an unchanged 0 is how a
  // program learns that there is no mouse.
  EXPECT_EQ(regs.AX, 0);
  EXPECT_EQ(regs.BX, 0x1234);
}

TEST_F(MouseInputTest, MovesAreClampedToTheLastCell) {
  InputEvent far_away;
  far_away.x = 639;
  far_away.y = 5000;
  PostInput(far_away);
  const RegisterRecord state = Driver(0x0003);
  // The last cell starts at 79 * 8 = 632 and 24 * 8 = 192.
  EXPECT_EQ(state.CX, 632);
  EXPECT_EQ(state.DX, 192);
}

TEST_F(MouseInputTest, APointerCellOffTheScreenIsTheNearestCellOnIt) {
  SetHoldPolls(0);
  const struct {
    int column, row;
    // Each axis is clamped alone: column -7 becomes 0, while row 4 still gives (4 - 1) * 8 = 24.
    std::uint16_t x, y;
  } cases[] = {{1, 1, 0, 0}, {80, 25, 632, 192}, {0, -3, 0, 0}, {81, 26, 632, 192}, {-7, 4, 0, 24}};
  for (const auto& c : cases) {
    PostPointerAt(c.column, c.row);
    const RegisterRecord state = Driver(0x0003);
    EXPECT_EQ(state.CX, c.x) << c.column;
    EXPECT_EQ(state.DX, c.y) << c.row;
  }
}

// Each event is seen by `hold` polls before the next is applied; with the
// queue empty and the hold over the pump is asked for more.
TEST_F(MouseInputTest, EachEventIsHeldForTheSetNumberOfPolls) {
  // The first poll applies the move and the fourth the button, so each is seen three times. The
  // seventh finds the queue empty and the hold over, and only then is the pump called, with leave
  // to block.
  SetHoldPolls(3);
  SetInputPump(RecordingPump);
  PostPointerAt(2, 1);
  PostButtonDown(MouseButton::kRight);
  const std::uint16_t expected_x[] = {8, 8, 8, 8, 8, 8};
  const std::uint16_t expected_buttons[] = {0, 0, 0, 2, 2, 2};
  for (int poll = 0; poll < 6; ++poll) {
    const RegisterRecord state = Driver(0x0003);
    EXPECT_EQ(state.CX, expected_x[poll]) << poll;
    EXPECT_EQ(state.BX, expected_buttons[poll]) << poll;
  }
  EXPECT_EQ(pump_log.calls, 0);
  Driver(0x0003);
  EXPECT_EQ(pump_log.calls, 1);
  EXPECT_TRUE(pump_log.last_may_block);
}

TEST_F(MouseInputTest, DefaultHoldIs64Polls) {
  PostPointerAt(2, 1);
  PostPointerAt(3, 1);
  for (int poll = 0; poll < 64; ++poll) EXPECT_EQ(Driver(0x0003).CX, 8) << poll;
  EXPECT_EQ(Driver(0x0003).CX, 16);
}

TEST_F(MouseInputTest, KeysGoIntoTheBiosBufferWhenApplied) {
  SetHoldPolls(1);
  PostKey(0x1E, 'a');
  // Posting only queues the key; it reaches the BIOS buffer when a poll applies it.
  EXPECT_EQ(KeysWaiting(), 0);
  Driver(0x0003);
  EXPECT_EQ(KeysWaiting(), 1);
}

TEST_F(MouseInputTest, EndRequestIsThrownOnceThenNoButtons) {
  SetHoldPolls(0);
  PostButtonDown(MouseButton::kLeft);
  EXPECT_EQ(Driver(0x0003).BX, 1);
  RequestProgramEnd();
  EXPECT_TRUE(ProgramEndRequested());
  EXPECT_THROW(Driver(0x0003), EndRequest);
  // The throw happens once. Later polls return normally and report the held left button as up, so
  // a loop waiting for its release can finish.
  EXPECT_EQ(Driver(0x0003).BX, 0);
  EXPECT_EQ(Driver(0x0003).BX, 0);
}

TEST_F(MouseInputTest, EndRequestedFromThePumpIsThrownAtThatPoll) {
  SetInputPump(RecordingPump);
  pump_log.end_on_call = true;
  EXPECT_THROW(Driver(0x0003), EndRequest);
  EXPECT_NO_THROW(Driver(0x0003));
  EXPECT_EQ(pump_log.calls, 1) << "no pump after the end";
}

TEST_F(MouseInputTest, KeyWaitAppliesQueuedEventsAtOnce) {
  PostPointerAt(5, 5);
  PostButtonDown(MouseButton::kLeft);
  PostKey(0x1C, 0x0D);
  PostPointerAt(9, 9);
  // AX is 0 in a fresh record, which selects the wait for a key. The wait ignores the default hold
  // of 64 polls and applies events up to and including the key, leaving the second move queued.
  RegisterRecord regs;
  Interrupt(0x16, regs);
  EXPECT_EQ(regs.AX, 0x1C0D);
  EXPECT_EQ(Mouse().buttons, 1);
  EXPECT_EQ(Mouse().x, 32);
  EXPECT_EQ(PendingInputCount(), 1u) << "events after the key stay queued";
}

TEST_F(MouseInputTest, EndWhileWaitingForAKeyGivesKeyZeroAndThePollThrows) {
  SetInputPump(RecordingPump);
  pump_log.end_on_call = true;
  RegisterRecord regs;
  regs.AX = 0x0000;
  // The key wait reports the end as key 0 instead of throwing, and leaves the exception for the
  // next mouse poll.
  Interrupt(0x16, regs);
  EXPECT_EQ(regs.AX, 0);
  EXPECT_THROW(Driver(0x0003), EndRequest);
}

// The pump is the host's: its failed allocation ends the program as a
// request does, in the driver's poll and in the wait for a key alike.
TEST_F(MouseInputTest, AHostAllocationFailingInThePumpRequestsTheEnd) {
  SetInputPump([](bool) { throw std::bad_alloc(); });
  EXPECT_THROW(Driver(0x0003), EndRequest);
  EXPECT_TRUE(HostOutOfMemory());
  ResetMachine();
  EXPECT_FALSE(HostOutOfMemory());
  SetInputPump([](bool) { throw std::bad_alloc(); });
  RegisterRecord regs;
  Interrupt(0x16, regs);
  EXPECT_EQ(regs.AX, 0);
  EXPECT_TRUE(HostOutOfMemory());
  EXPECT_THROW(Driver(0x0003), EndRequest);
}

// A host may ask for the end from another thread (a window library's, a
// signal handler running there) while the program polls: the request is
// shared without a data race (this test has its teeth under
// ThreadSanitizer, which the sanitizer run applies to it).
TEST_F(MouseInputTest, TheEndRequestedFromAnotherThreadIsSeenWithoutARace) {
  std::thread host([] { RequestProgramEnd(); });
  while (!ProgramEndRequested()) std::this_thread::yield();
  // Joined before the poll, as destroying a std::thread that is still joinable terminates the
  // process.
  host.join();
  EXPECT_THROW(Driver(0x0003), EndRequest);
}

TEST_F(MouseInputTest, ResetMachineClearsQueueAndEnd) {
  PostPointerAt(5, 5);
  RequestProgramEnd();
  ResetMachine();
  EXPECT_EQ(PendingInputCount(), 0u);
  EXPECT_FALSE(ProgramEndRequested());
  EXPECT_NO_THROW(Driver(0x0003));
}

}  // namespace
}  // namespace tabulon::platform
