// The keyboard BIOS: a ring of 16 words in the BIOS data area, of which 15
// hold keys (one stays free so that head = tail means empty), each word the
// scan code in its high byte and the character in its low byte.
#include "platform/keyboard.h"

#include "platform/input.h"
#include "platform/memory.h"
#include "platform/video.h"

namespace tabulon::platform {
namespace {

inline constexpr std::uint16_t kBufferBytes = kBdaKeyBufferEnd - kBdaKeyBufferStart;

std::uint16_t PeekBdaWord(std::uint16_t offset) {
  return Word(PeekByte(kBiosDataSegment, static_cast<std::uint16_t>(offset + 1)),
              PeekByte(kBiosDataSegment, offset));
}

void PokeBdaWord(std::uint16_t offset, std::uint16_t value) {
  PokeByte(kBiosDataSegment, offset, Low(value));
  PokeByte(kBiosDataSegment, static_cast<std::uint16_t>(offset + 1), High(value));
}

// A head or tail pointer read from memory; one that does not name a slot of
// the ring (memory the program may have written) counts as the ring's start.
std::uint16_t Slot(std::uint16_t pointer_offset) {
  const std::uint16_t slot = PeekBdaWord(pointer_offset);
  const bool valid = slot >= kBdaKeyBufferStart && slot < kBdaKeyBufferEnd &&
                     (slot - kBdaKeyBufferStart) % 2 == 0;
  return valid ? slot : kBdaKeyBufferStart;
}

std::uint16_t NextSlot(std::uint16_t slot) {
  return slot + 2 >= kBdaKeyBufferEnd ? kBdaKeyBufferStart : static_cast<std::uint16_t>(slot + 2);
}

// AH=00h: waits for a key (applying queued input); a program asked to end
// while it waits gets the key 0000h.
void ReadKey(RegisterRecord& regs) {
  if (KeysWaiting() == 0 && !ApplyInputUntilKey()) {
    regs.AX = 0;
    return;
  }
  const std::uint16_t head = Slot(kBdaKeyBufferHead);
  regs.AX = PeekBdaWord(head);
  PokeBdaWord(kBdaKeyBufferHead, NextSlot(head));
}

// AH=01h: ZF clear and AX = the next key when one waits, ZF set otherwise.
void KeyStatus(RegisterRecord& regs) {
  if (KeysWaiting() == 0) {
    regs.Flags |= kZeroFlag;
    return;
  }
  regs.AX = PeekBdaWord(Slot(kBdaKeyBufferHead));
  regs.Flags &= ~kZeroFlag;
}

}  // namespace

bool PushKey(std::uint8_t scan, std::uint8_t ch) {
  const std::uint16_t tail = Slot(kBdaKeyBufferTail);
  const std::uint16_t next = NextSlot(tail);
  if (next == Slot(kBdaKeyBufferHead)) {
    RingBell();  // the PC beeps at a key it cannot keep
    return false;
  }
  PokeBdaWord(tail, Word(scan, ch));
  PokeBdaWord(kBdaKeyBufferTail, next);
  return true;
}

int KeysWaiting() {
  const int used = Slot(kBdaKeyBufferTail) - Slot(kBdaKeyBufferHead);
  return (used + kBufferBytes) % kBufferBytes / 2;
}

void KeyboardBios(RegisterRecord& regs) {
  switch (High(regs.AX)) {
    case 0x00: ReadKey(regs); break;
    case 0x01: KeyStatus(regs); break;
    default: break;
  }
}

void ResetKeyboard() {
  PokeBdaWord(kBdaKeyBufferHead, kBdaKeyBufferStart);
  PokeBdaWord(kBdaKeyBufferTail, kBdaKeyBufferStart);
  PokeByte(kBiosDataSegment, kBdaKeyboardFlags, 0);
}

}  // namespace tabulon::platform
