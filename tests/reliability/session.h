// In-process sessions of a whole program (the calculator, the gallery) under
// the headless platform, for the fuzzers, the soak and the reliability tests.
//
// A session runs the program's entry through the run time with an input pump
// that asks a SessionFeeder for one event at a time; before each event it
// runs the session's checks, so a check sees what the program made of every
// event before it. When the feeder has nothing more, the program is asked to
// end as after its off key.
//
// Checks every session runs at every step:
//   - nothing of the emulated memory changed since the session started but
//     the colour text page, the transfer area and the BIOS data area fields
//     the BIOS keeps (shift flags, key buffer, mode, columns, rows, cell
//     height);
//   - the program's own check, if any: CheckCalculator or CheckGallery.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/dos.h"
#include "platform/input.h"
#include "platform/runtime.h"

namespace tabulon::reliability {

using ProgramEntry = void (*)();

// Supplies the session's events; false when there are none left.
using SessionFeeder = bool (*)(platform::InputEvent& event);
// An extra check at every step and at the end; returns a failure, or "" for none.
using SessionCheck = std::string (*)();

struct SessionOptions {
  int hold_polls = platform::kDefaultHoldPolls;
  std::size_t heap_limit = platform::kDefaultHeapLimit;
  std::size_t fail_heap_request = 0;  // 0: none (platform/runtime.h)
  bool mouse_present = true;
  platform::DosFaults dos_faults;  // the file layer's faults for the run (none by default)
  SessionCheck check = nullptr;
};

struct SessionResult {
  int exit_status = 0;
  std::size_t steps = 0;        // events handed to the program
  std::string failure;          // the first failed check, "" when none
  std::string end_text;         // what the program left on the screen
  std::size_t peak_heap_bytes = 0;     // largest heap use seen at a step
  std::size_t peak_heap_blocks = 0;    // most heap blocks held at a step
  bool swap_file_left = false;  // DISPLAY.SWP in the current directory after the run
};

// Pre: the current directory is a scratch directory (DISPLAY.SWP is made there).
SessionResult RunSession(ProgramEntry entry, SessionFeeder feeder, const SessionOptions& options);

// The calculator's invariants, as a SessionCheck: PendingOp 0 goes with a
// zero Operand, MemoryFlag 0 with a zero Memory, the error state with a zero
// Operand; the display label holds a well-formed number text (blanks, an
// optional minus, digits with exactly one point, right-aligned in its 40
// cells) and, while no overlay covers the screen, the screen shows it there.
std::string CheckCalculator();

// The gallery's invariants, as a SessionCheck: every result value and
// widget state within its range (the selected radio button, the check
// marks, gauge values 1 to their maximum, the list's and the paged list's
// selections and pages), and every input line's text within its record.
std::string CheckGallery();

// Whether `text` is a display text: exactly 40 characters, blanks on the
// left, then an optional minus, then digits with exactly one point, at
// least one digit, nothing after; or, for the largest negative values, a
// minus and 39 digits (the field keeps the first 40 of 41 characters).
bool IsDisplayText(const std::string& text);

// A pseudo-random stream for sessions that make their own events.
struct Random {
  std::uint64_t state;
  std::uint32_t Next() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>(state >> 33);
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }
};

// A move to a text cell (1-based column and row) in driver units.
platform::InputEvent MoveTo(int column, int row);
platform::InputEvent Press(platform::MouseButton button);
platform::InputEvent Release(platform::MouseButton button);
platform::InputEvent Key(std::uint8_t scan, std::uint8_t ch);

}  // namespace tabulon::reliability
