// Input from the person or script in front of the emulated PC.
//
// Hosts post events; the platform applies them at the program's pace: each
// event is held until the program has called the mouse driver's
// position-and-buttons function (INT 33h AX=3) a set number of times since
// the previous event was applied (64 by default), so that every polling loop
// of the program sees every state. A key event puts its key into the BIOS key
// buffer when it is applied.
//
// When the queue is empty and the last event has been held long enough, the
// driver calls the host's pump, which may post more events; with may_block
// set the host may wait for input there (after presenting the screen): the
// program has nothing else to do.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tabulon::platform {

enum class MouseButton : std::uint8_t { kLeft = 1, kRight = 2, kMiddle = 4 };

// One queued event. Hosts do not fill these in themselves: they post through
// the typed notifications below (or take an event from the matching maker
// when they hand a list of events on).
struct InputEvent {
  enum class Kind : std::uint8_t { kMove, kPress, kRelease, kKey } kind = Kind::kMove;
  std::uint16_t x = 0, y = 0;  // kMove: driver units (mouse.h: kUnitsPerCell a cell)
  MouseButton button = MouseButton::kLeft;  // kPress, kRelease
  std::uint8_t scan = 0, ch = 0;            // kKey: BIOS scan code and character
};

// The typed notifications, one event each:
//   the pointer is over the cell at column, row (1-based; a cell off the
//   screen is taken as the nearest one on it), a button went down or up, a
//   key was struck (its BIOS scan code and character code).
void PostPointerAt(int column, int row);
void PostButtonDown(MouseButton button);
void PostButtonUp(MouseButton button);
void PostKey(std::uint8_t scan, std::uint8_t ch);

// The events the notifications post, for callers that keep a list of them.
InputEvent PointerEvent(int column, int row);
InputEvent ButtonEvent(MouseButton button, bool down);
InputEvent KeyEvent(std::uint8_t scan, std::uint8_t ch);

void PostInput(const InputEvent& event);
std::size_t PendingInputCount();

using InputPump = void (*)(bool may_block);
void SetInputPump(InputPump pump);
// The pump is host code: when an allocation of the host fails in it
// (std::bad_alloc), the program is asked to end as after its off key, and
// this is true until the next reset. The program's own heap is not the
// host's: its exhaustion stays the run time's fault.
bool HostOutOfMemory();
inline constexpr int kDefaultHoldPolls = 64;
void SetHoldPolls(int polls);  // kDefaultHoldPolls until set

// The host asks the program to end as after its off key. The next call of the
// driver's position-and-buttons function throws EndRequest (once); the
// program catches it and runs its normal end. Safe to call from a signal
// handler and from any thread.
void RequestProgramEnd();
bool ProgramEndRequested();
struct EndRequest {};

// The platform's side, used by the device modules:
// From the mouse driver's function 3, once per call: throws EndRequest once
// after RequestProgramEnd; otherwise applies the next event when the hold of
// the previous one is over, calling the pump first when the queue is empty.
void ApplyInputOnPoll();
// From the keyboard BIOS waiting for a key: applies events at once until a
// key is in the buffer, calling the pump whenever the queue is empty. False
// when the program is asked to end while it waits, or no pump can supply input.
bool ApplyInputUntilKey();
// No queued input, no pump, the default hold, no end requested.
void ResetInput();

}  // namespace tabulon::platform
