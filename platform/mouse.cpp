// The mouse driver: reset, show and hide with the show counter, and the
// position-and-buttons call through which queued host input reaches the
// program. The pointer itself is drawn by hosts (PointerVisible and the
// pointer cell); video memory never holds it.
#include "platform/mouse.h"

#include <algorithm>

#include "platform/input.h"
#include "platform/memory.h"

namespace tabulon::platform {
namespace {

inline constexpr std::uint16_t kMaxX = CellToUnits(kScreenColumns);  // left edge of column 80: 632
inline constexpr std::uint16_t kMaxY = CellToUnits(kScreenRows);     // top edge of row 25: 192
inline constexpr int kLowestShowCounter = -32768;  // hides beyond this are not counted
inline constexpr std::uint16_t kDriverPresent = 0xFFFF;
inline constexpr std::uint16_t kButtonCount = 2;

MouseState mouse;

// Function 0: the pointer hidden, held buttons forgotten, the position kept
// (a host cannot move the person's pointer).
void ResetDriver(RegisterRecord& regs) {
  mouse.show_counter = -1;
  mouse.buttons = 0;
  regs.AX = kDriverPresent;
  regs.BX = kButtonCount;
}

void ShowPointer() {
  if (mouse.show_counter < 0) ++mouse.show_counter;
}

void HidePointer() {
  if (mouse.show_counter > kLowestShowCounter) --mouse.show_counter;
}

// Function 3: queued input first, then the state as it stands. Once the
// program has been asked to end it sees no buttons, so that no loop of its
// shut-down waits for a release.
void PositionAndButtons(RegisterRecord& regs) {
  ++mouse.position_calls;
  ApplyInputOnPoll();
  regs.BX = ProgramEndRequested() ? 0 : mouse.buttons;
  regs.CX = mouse.x;
  regs.DX = mouse.y;
}

}  // namespace

const MouseState& Mouse() { return mouse; }
void SetMousePresent(bool present) { mouse.present = present; }
bool PointerVisible() { return mouse.present && mouse.show_counter == 0; }
int PointerColumn() { return mouse.x / kUnitsPerCell + 1; }
int PointerRow() { return mouse.y / kUnitsPerCell + 1; }

// Without a driver the interrupt vector points at a bare return: every call
// leaves the registers as they were.
void MouseDriver(RegisterRecord& regs) {
  if (!mouse.present) return;
  switch (regs.AX) {
    case 0x0000: ResetDriver(regs); break;
    case 0x0001: ShowPointer(); break;
    case 0x0002: HidePointer(); break;
    case 0x0003: PositionAndButtons(regs); break;
    default: break;
  }
}

void MoveMouseTo(std::uint16_t x, std::uint16_t y) {
  mouse.x = std::min(x, kMaxX);
  mouse.y = std::min(y, kMaxY);
}

void SetMouseButtons(std::uint8_t buttons, bool down) {
  mouse.buttons = static_cast<std::uint8_t>(down ? mouse.buttons | buttons : mouse.buttons & ~buttons);
}

void ResetMouse() { mouse = MouseState{}; }

}  // namespace tabulon::platform
