// Adapter and keyboard set-up: text mode, cursor shape, palette, blink, the
// start-up video calls, and the keyboard flush and shift-state clear.
#pragma once

#include <cstdint>

namespace tabulon {

struct ConsoleState {
  std::uint16_t LastTextMode = 3;  // low byte mode, high byte 1 when more than 25 rows
  bool CtrlBreakCheck = true;
  bool HeldExtendedByte = false;   // second byte of an extended key waiting
  std::uint8_t HeldScanCode = 0;
};

ConsoleState& Console();

// Before any other part of the program: ensure a text mode, record
// LastTextMode and NormalAttribute, CurrentAttribute := NormalAttribute.
void StartConsole();
// The console's records back to program start, for a new session in the same
// process: the text screen, the snapshot stack, the key state and the mouse
// interface record.
void ResetConsole();
void SetCtrlBreakCheck(bool on);

void SetTextMode(std::uint16_t mode);
void ShowCursor();
void HideCursor();
void SetPaletteRegister(std::uint8_t reg, std::uint8_t value);
void RemapPalette();
void DisableBlink();
void EnableVideoAddressing();
void EnableScreenRefresh();
void SendVideoFunction4FFF();

// The console's key services: a key is available when an extended key's
// second byte is held or the BIOS reports one; ReadKey returns characters,
// an extended key as 0 followed by its scan code.
bool KeyPressed();
std::uint8_t ReadKey();
void FlushKeyboard();
void ClearShiftStates();

}  // namespace tabulon
