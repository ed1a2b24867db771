// Fuzzer bytes as a session (tests/reliability/session.h): a first byte of
// options, then three bytes an event: an operation and two values.
//   options bits 0-1  polls each event is held: 64, 8, 2 or 1 (short holds
//                     let a program miss states, as a slow poller would)
//           bit 2     too little free space for DISPLAY.SWP
//           all set   no mouse driver
// Events:
//   op % 8  0-2 move to the cell (a % 80 + 1, b % 25 + 1)
//           3   press button a % 3 (left, right, middle)
//           4   release button a % 3
//           5   a left click at that cell: move, press, release
//           6   the key (scan a, character b) into the BIOS key buffer
//           7   a left click on hot cell a % count of the program's table
//               (its widgets where the build places them, so that short
//               inputs reach deep into the program)
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>

#include "platform/memory.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/reliability/session.h"
#include "tests/support/scratch_dir.h"

namespace tabulon::fuzz {

struct Cell {
  int column, row;
};

struct FuzzEvents {
  const Cell* hot = nullptr;
  std::size_t hot_count = 0;
  const std::uint8_t* data = nullptr;
  std::size_t size = 0, at = 0;
  std::deque<platform::InputEvent> queued;
};
inline FuzzEvents& Events() {
  static FuzzEvents events;
  return events;
}

inline platform::MouseButton ButtonOf(std::uint8_t a) {
  static constexpr platform::MouseButton kButtons[] = {platform::MouseButton::kLeft, platform::MouseButton::kRight,
                                                       platform::MouseButton::kMiddle};
  return kButtons[a % 3];
}

inline void QueueClick(int column, int row) {
  auto& q = Events().queued;
  q.push_back(reliability::MoveTo(column, row));
  q.push_back(reliability::Press(platform::MouseButton::kLeft));
  q.push_back(reliability::Release(platform::MouseButton::kLeft));
}

inline void DecodeNext() {
  FuzzEvents& e = Events();
  const std::uint8_t op = e.data[e.at], a = e.data[e.at + 1], b = e.data[e.at + 2];
  e.at += 3;
  const int column = a % platform::kScreenColumns + 1, row = b % platform::kScreenRows + 1;
  switch (op % 8) {
    case 3: e.queued.push_back(reliability::Press(ButtonOf(a))); break;
    case 4: e.queued.push_back(reliability::Release(ButtonOf(a))); break;
    case 5: QueueClick(column, row); break;
    case 6: e.queued.push_back(reliability::Key(a, b)); break;
    case 7: {
      const Cell& cell = e.hot[a % e.hot_count];
      QueueClick(cell.column, cell.row);
      break;
    }
    default: e.queued.push_back(reliability::MoveTo(column, row)); break;
  }
}

// Takes the options byte off the front of the input.
inline reliability::SessionOptions SessionOptionsFrom(const std::uint8_t*& data, std::size_t& size) {
  static constexpr int kHolds[] = {64, 8, 2, 1};
  reliability::SessionOptions options;
  if (size == 0) return options;
  const std::uint8_t bits = data[0];
  ++data;
  --size;
  options.hold_polls = kHolds[bits & 3];
  if (bits & 4) options.dos_faults.free_space = 1000;
  options.mouse_present = bits != 0xFF;
  return options;
}

inline bool NextFuzzEvent(platform::InputEvent& event) {
  FuzzEvents& e = Events();
  if (e.queued.empty() && e.at + 3 <= e.size) DecodeNext();
  if (e.queued.empty()) return false;
  event = e.queued.front();
  e.queued.pop_front();
  return true;
}

// Pre: hot_count >= 1.
inline void UseFuzzEvents(const std::uint8_t* data, std::size_t size, const Cell* hot, std::size_t hot_count) {
  Events() = FuzzEvents{};
  Events().hot = hot;
  Events().hot_count = hot_count;
  Events().data = data;
  Events().size = size;
}

// A scratch directory for the whole fuzz run, entered at once (the programs
// create DISPLAY.SWP in the current directory) and removed at exit.
inline void EnterScratchDirectory() { static const support::ScratchDir scratch; }

// One session of `program` driven by the input, with `check` after every
// event: no failed check, a normal end with status 0, DISPLAY.SWP gone.
inline void RunFuzzSession(void (*program)(), reliability::SessionCheck check, const Cell* hot, std::size_t hot_count,
                           const std::uint8_t* data, std::size_t size) {
  reliability::SessionOptions options = SessionOptionsFrom(data, size);
  UseFuzzEvents(data, size, hot, hot_count);
  options.check = check;
  const reliability::SessionResult r = reliability::RunSession(program, NextFuzzEvent, options);
  Check(r.failure.empty(), r.failure);
  Check(r.exit_status == 0, "exit status " + std::to_string(r.exit_status) + ": " + r.end_text);
  Check(!r.swap_file_left, "DISPLAY.SWP left after a normal end");
}

}  // namespace tabulon::fuzz
