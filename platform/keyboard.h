// The keyboard BIOS (INT 16h) and its key buffer.
//
// AH=00h waits for a key and returns AH scan code, AL character; AH=01h
// reports whether a key is waiting (ZF clear in Flags and AX = the key,
// without removing it; ZF set when none). The buffer holds 15 keys, as the
// PC's does; a key posted to a full buffer is dropped (and a bell rung).
// The buffer and the shift-state flags live in the BIOS data area
// (memory.h), as the PC keeps them. AH=00h with an empty buffer applies
// queued input until a key arrives (input.h). Both are typed services
// below; INT 16h (KeyboardBios) is a switch over them.
#pragma once

#include <cstdint>

#include "platform/registers.h"

namespace tabulon::platform {

inline constexpr std::uint16_t kZeroFlag = 0x0040;

bool PushKey(std::uint8_t scan, std::uint8_t ch);  // into the buffer; false when full
int KeysWaiting();

// A key as the BIOS keeps it: scan code and character code.
struct BiosKey {
  std::uint8_t scan = 0, ch = 0;
};
// AH=01h: whether a key waits; when one does, `key` is that key, left in the buffer.
bool KeyAvailable(BiosKey& key);
bool KeyAvailable();
// AH=00h: the next key, waiting for one (queued input is applied meanwhile);
// 0, 0 when the program is asked to end while it waits.
BiosKey ReadKey();

void KeyboardBios(RegisterRecord& regs);  // INT 16h

// An empty buffer and clear shift flags, as the machine starts.
void ResetKeyboard();

}  // namespace tabulon::platform
