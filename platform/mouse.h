// The mouse driver (INT 33h) and its text pointer.
//
// Functions: AX=0 reset (AX=FFFFh and BX=2 when present, AX unchanged when
// absent; hides the pointer, keeps the position), 1 show, 2 hide (a show
// counter: visible while it is 0; starts at -1), 3 position and buttons
// (BX buttons, CX x, DX y in driver units, 8 per cell; top-left cell 0,0 and
// bottom-right 632,192). Function 3 is also where queued input is applied
// (input.h).
//
// The pointer is a presentation overlay: while visible, the cell under it is
// shown with its attribute XOR 77h. Video memory never holds it.
#pragma once

#include <cstdint>

#include "platform/registers.h"

namespace tabulon::platform {

// Driver units per character cell, both ways; column c lies at (c - 1) * 8.
inline constexpr int kUnitsPerCell = 8;
// Pre: 1 <= cell <= 80. The driver position of a cell's top-left corner.
constexpr std::uint16_t CellToUnits(int cell) { return static_cast<std::uint16_t>((cell - 1) * kUnitsPerCell); }

struct MouseState {
  bool present = true;
  int show_counter = -1;          // pointer visible while 0
  std::uint16_t x = 320, y = 96;  // driver units; starts at the screen's centre (column 41, row 13)
  std::uint8_t buttons = 0;       // bit 0 left, bit 1 right, bit 2 middle
  std::uint64_t position_calls = 0;  // calls of function 3 since the program started
};

const MouseState& Mouse();
void SetMousePresent(bool present);  // host option: no driver loaded
bool PointerVisible();
int PointerColumn();  // 1..80
int PointerRow();     // 1..25

void MouseDriver(RegisterRecord& regs);  // INT 33h

// Applied from queued input (input.h): the host's pointer position, clamped
// to the screen (0..632, 0..192), and the buttons it holds.
void MoveMouseTo(std::uint16_t x, std::uint16_t y);
void SetMouseButtons(std::uint8_t buttons, bool down);  // bits as MouseState::buttons

// The driver loaded, pointer hidden at the screen's centre, no buttons.
void ResetMouse();

}  // namespace tabulon::platform
