// The queue of host input and the pace at which the program sees it.
//
// Events wait in a queue until the program polls the mouse driver; each one
// is held for `hold_polls` calls of the driver's function 3 before the next
// is applied, so a polling loop never misses a state. With the queue empty
// and the hold over, the host's pump is asked for more (it may block there,
// since the program has nothing else to do).
#include "platform/input.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <vector>

#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/mouse.h"

namespace tabulon::platform {
namespace {

// First in, first out on a vector: unlike a std::deque, constructing it
// allocates nothing, so the static state below needs no memory before main
// (where a failed allocation could only abort). The applied events before
// `head` are dropped once the queue runs empty, or once they are most of it.
struct EventQueue {
  std::vector<InputEvent> events;
  std::size_t head = 0;

  bool empty() const { return head == events.size(); }
  std::size_t size() const { return events.size() - head; }
  void push_back(const InputEvent& event) {
    if (head >= 1024 && head * 2 >= events.size()) {
      events.erase(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(head));
      head = 0;
    }
    events.push_back(event);
  }
  InputEvent pop_front() {
    const InputEvent event = events[head++];
    if (empty()) clear();
    return event;
  }
  void clear() {
    events.clear();
    head = 0;
  }
};

struct InputState {
  EventQueue queue;
  InputPump pump = nullptr;
  int hold_polls = kDefaultHoldPolls;
  bool holding = false;         // an event was applied and its hold may still run
  int polls_since_applied = 0;  // function-3 calls since that event
  // Set from signal handlers and other threads too (a window library's):
  // lock-free, so safe in a handler.
  std::atomic<bool> end_requested{false};
  bool end_thrown = false;
  bool host_out_of_memory = false;
};
InputState input;
static_assert(std::atomic<bool>::is_always_lock_free, "the end request is set in signal handlers");

bool HoldOver() { return !input.holding || input.polls_since_applied >= input.hold_polls; }

void ApplyNext() {
  const InputEvent event = input.queue.pop_front();
  switch (event.kind) {
    case InputEvent::Kind::kMove: MoveMouseTo(event.x, event.y); break;
    case InputEvent::Kind::kPress: SetMouseButtons(static_cast<std::uint8_t>(event.button), true); break;
    case InputEvent::Kind::kRelease: SetMouseButtons(static_cast<std::uint8_t>(event.button), false); break;
    case InputEvent::Kind::kKey: PushKey(event.scan, event.ch); break;
  }
  input.holding = true;
  input.polls_since_applied = 0;
}

void CallPump(bool may_block) {
  try {
    input.pump(may_block);
  } catch (const std::bad_alloc&) {
    input.host_out_of_memory = true;
    RequestProgramEnd();
  }
}

[[noreturn]] void ThrowEndRequest() {
  input.end_thrown = true;
  throw EndRequest{};
}

}  // namespace

InputEvent PointerEvent(int column, int row) {
  InputEvent event;
  event.kind = InputEvent::Kind::kMove;
  event.x = CellToUnits(std::clamp(column, 1, kScreenColumns));
  event.y = CellToUnits(std::clamp(row, 1, kScreenRows));
  return event;
}

InputEvent ButtonEvent(MouseButton button, bool down) {
  InputEvent event;
  event.kind = down ? InputEvent::Kind::kPress : InputEvent::Kind::kRelease;
  event.button = button;
  return event;
}

InputEvent KeyEvent(std::uint8_t scan, std::uint8_t ch) {
  InputEvent event;
  event.kind = InputEvent::Kind::kKey;
  event.scan = scan;
  event.ch = ch;
  return event;
}

void PostPointerAt(int column, int row) { PostInput(PointerEvent(column, row)); }
void PostButtonDown(MouseButton button) { PostInput(ButtonEvent(button, true)); }
void PostButtonUp(MouseButton button) { PostInput(ButtonEvent(button, false)); }
void PostKey(std::uint8_t scan, std::uint8_t ch) { PostInput(KeyEvent(scan, ch)); }

void PostInput(const InputEvent& event) { input.queue.push_back(event); }
std::size_t PendingInputCount() { return input.queue.size(); }
void SetInputPump(InputPump pump) { input.pump = pump; }
bool HostOutOfMemory() { return input.host_out_of_memory; }
void SetHoldPolls(int polls) { input.hold_polls = polls < 0 ? 0 : polls; }

void RequestProgramEnd() { input.end_requested.store(true); }
bool ProgramEndRequested() { return input.end_requested.load(); }

void ApplyInputOnPoll() {
  if (ProgramEndRequested()) {
    if (!input.end_thrown) ThrowEndRequest();
    return;
  }
  if (HoldOver()) {
    if (input.queue.empty() && input.pump) CallPump(true);
    if (ProgramEndRequested()) ThrowEndRequest();
    if (!input.queue.empty()) ApplyNext();
  }
  if (input.polls_since_applied < input.hold_polls) ++input.polls_since_applied;
}

bool ApplyInputUntilKey() {
  while (KeysWaiting() == 0) {
    if (ProgramEndRequested()) return false;
    if (!input.queue.empty()) {
      ApplyNext();
    } else if (input.pump) {
      CallPump(true);
    } else {
      return false;  // nothing can ever arrive
    }
  }
  return true;
}

void ResetInput() {
  input.queue.clear();
  input.pump = nullptr;
  input.hold_polls = kDefaultHoldPolls;
  input.holding = false;
  input.polls_since_applied = 0;
  input.end_requested.store(false);
  input.end_thrown = false;
  input.host_out_of_memory = false;
}

}  // namespace tabulon::platform
