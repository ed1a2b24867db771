// The mouse interface: the program's only access to the mouse driver.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/registers.h"

namespace tabulon {

using platform::RegisterRecord;

// Loads AX..ES from the record, issues the software interrupt and stores the
// ten registers back. Only for the register calls the program makes itself
// (the mouse driver, the glyph loads, the calculator's screen clear).
void CallInterrupt(std::uint8_t number, RegisterRecord& regs);
// Copies a table into the program's transfer area and points ES:BP at it,
// for BIOS calls that read a table (the glyph loads).
void SetFarTable(RegisterRecord& regs, const std::uint8_t* table, std::size_t bytes);
// Loads `count` 8 x 16 character bitmaps (16 bytes each, font block 0) over
// the characters from `first` through the video BIOS (AX = 1110h), with the
// caller's own register record; the other characters keep their bitmaps.
void LoadCharacterBitmaps(RegisterRecord& regs, std::uint8_t first, const std::uint8_t* bitmaps, std::uint8_t count);

// The interface's one register record for its driver calls; fields it does
// not set carry what the previous call left in them.
struct MouseInterfaceState {
  RegisterRecord registers;
};
MouseInterfaceState& MouseInterface();

bool MouseReset();
void MouseShow();
void MouseHide();
std::uint8_t MouseButtons();
std::uint8_t MouseColumn();  // driver x / 8 rounded through Real48, plus 1
std::uint8_t MouseRow();

}  // namespace tabulon
