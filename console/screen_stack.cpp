// The four-slot ring of full-screen snapshots. A push past the fourth slot
// silently reuses the first, and a pop with none held takes the fourth: the
// ring never refuses, so overlays can nest without bookkeeping.
#include "console/screen_stack.h"

#include <iterator>

namespace tabulon {
namespace {

inline constexpr std::uint8_t kSlotCount = 4;
static_assert(std::size(ScreenSaveStackState{}.SnapshotSlots) == kSlotCount, "four snapshot slots");

inline constexpr std::uint8_t kMonochromeMode = 7;

ScreenSaveStackState screen_stack;

}  // namespace

ScreenSaveStackState& ScreenSaveStack() { return screen_stack; }

// A count beyond the ring (the state is open to tests) is taken as a full ring.
void PushScreen() {
  if (screen_stack.SnapshotCount >= kSlotCount) screen_stack.SnapshotCount = 0;
  ++screen_stack.SnapshotCount;
  platform::CopyFromMemory(screen_stack.SnapshotVideoSegment, 0,
                           screen_stack.SnapshotSlots[screen_stack.SnapshotCount - 1], platform::kTextPageBytes);
}

void PopScreen() {
  if (screen_stack.SnapshotCount == 0 || screen_stack.SnapshotCount > kSlotCount)
    screen_stack.SnapshotCount = kSlotCount;
  platform::CopyToMemory(screen_stack.SnapshotVideoSegment, 0,
                         screen_stack.SnapshotSlots[screen_stack.SnapshotCount - 1], platform::kTextPageBytes);
  --screen_stack.SnapshotCount;
}

// The segment is chosen from the BIOS mode byte once, before the toolkit
// sets its own mode, and kept for the whole run.
void ResetScreenSaveStack() {
  screen_stack.SnapshotCount = 0;
  const bool monochrome = platform::PeekByte(platform::kBiosDataSegment, platform::kBdaVideoMode) == kMonochromeMode;
  screen_stack.SnapshotVideoSegment = monochrome ? platform::kMonoTextSegment : platform::kColorTextSegment;
}

}  // namespace tabulon
