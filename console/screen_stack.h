// Four-slot ring of full-screen snapshots for overlays.
#pragma once

#include <cstdint>

#include "platform/memory.h"

namespace tabulon {

struct ScreenSaveStackState {
  std::uint8_t SnapshotSlots[4][platform::kTextPageBytes] = {};  // slots 1..4 at indices 0..3
  std::uint8_t SnapshotCount = 0;
  std::uint16_t SnapshotVideoSegment = platform::kColorTextSegment;
};

ScreenSaveStackState& ScreenSaveStack();
void PushScreen();
void PopScreen();
void ResetScreenSaveStack();

}  // namespace tabulon
