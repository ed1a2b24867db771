// The four-slot snapshot ring and its wrap.
#include <cstring>

#include "platform/memory.h"
#include "tests/console/console_fixture.h"

namespace tabulon {
namespace {

class ScreenStackTest : public ConsoleTest {
 protected:
  // The base set-up has to come first: ResetScreenSaveStack picks the segment to copy from the
  // video mode in the BIOS data area, so it must see the freshly reset machine and not the mode an
  // earlier test left.
  void SetUp() override {
    ConsoleTest::SetUp();
    ResetScreenSaveStack();
  }
};

// Marks the screen with one character in every cell.
void Paint(std::uint8_t mark) {
  for (int row = 1; row <= platform::kScreenRows; ++row)
    for (int column = 1; column <= platform::kScreenColumns; ++column) StoreCell(column, row, static_cast<std::uint16_t>(0x0700 | mark));
}

bool ScreenIs(std::uint8_t mark) {
  for (int row = 1; row <= platform::kScreenRows; ++row)
    for (int column = 1; column <= platform::kScreenColumns; ++column)
      if (LoadCell(column, row) != (0x0700 | mark)) return false;
  return true;
}

TEST_F(ScreenStackTest, PushPushPopPop) {
  Paint('1');
  PushScreen();
  Paint('2');
  PushScreen();
  Paint('x');
  PopScreen();
  EXPECT_TRUE(ScreenIs('2'));
  PopScreen();
  EXPECT_TRUE(ScreenIs('1'));
  EXPECT_EQ(ScreenSaveStack().SnapshotCount, 0);
}

// The fifth push goes back to slot one and overwrites '1', so the slots hold '5', '2', '3', '4'.
// The first pop gives '5' and leaves 0; the next wraps to slot four and gives '4', and '3' and '2'
// follow.
TEST_F(ScreenStackTest, FifthPushReusesSlotOneAndPopsWrapToSlotFour) {
  for (std::uint8_t mark = '1'; mark <= '5'; ++mark) {
    Paint(mark);
    PushScreen();
  }
  EXPECT_EQ(ScreenSaveStack().SnapshotCount, 1);
  const struct {
    std::uint8_t mark, count_after;
  } kPops[] = {{'5', 0}, {'4', 3}, {'3', 2}, {'2', 1}};
  for (const auto& pop : kPops) {
    PopScreen();
    EXPECT_TRUE(ScreenIs(pop.mark)) << pop.mark;
    EXPECT_EQ(ScreenSaveStack().SnapshotCount, pop.count_after) << pop.mark;
  }
}

// The count steps from 0 back to 3, and slot four, still zero since the reset, replaces the 'x'
// cells with 0000h and not with blanks.
TEST_F(ScreenStackTest, PopWithNothingHeldRestoresAnUnwrittenSlotFour) {
  Paint('x');
  PopScreen();
  EXPECT_EQ(ScreenSaveStack().SnapshotCount, 3);
  EXPECT_EQ(LoadCell(1, 1), 0);
  EXPECT_EQ(LoadCell(80, 25), 0);
}

TEST_F(ScreenStackTest, CountBeyondTheRingStaysInside) {
  ScreenSaveStack().SnapshotCount = 200;
  Paint('7');
  PushScreen();
  EXPECT_EQ(ScreenSaveStack().SnapshotCount, 1);
  ScreenSaveStack().SnapshotCount = 9;
  PopScreen();
  EXPECT_EQ(ScreenSaveStack().SnapshotCount, 3);
}

// The segment is fixed at the reset, so the later change to mode 3 leaves the snapshots on B000h
// while StoreCell and LoadCell work on the colour page.
TEST_F(ScreenStackTest, StartedInMode7SnapshotsCopySegmentB000) {
  platform::PokeByte(platform::kBiosDataSegment, platform::kBdaVideoMode, 7);
  ResetScreenSaveStack();
  EXPECT_EQ(ScreenSaveStack().SnapshotVideoSegment, platform::kMonoTextSegment);
  SetTextMode(3);
  std::memset(platform::TextPage(platform::kMonoTextSegment), 'm', platform::kTextPageBytes);
  Paint('c');
  PushScreen();
  std::memset(platform::TextPage(platform::kMonoTextSegment), 0, platform::kTextPageBytes);
  PopScreen();
  // A page is 80 x 25 cells of two bytes, 4000 in all, so 3999 is the last byte of a full copy.
  EXPECT_EQ(platform::TextPage(platform::kMonoTextSegment)[3999], 'm');
  EXPECT_TRUE(ScreenIs('c')) << "the colour page is not touched";
}

}  // namespace
}  // namespace tabulon
