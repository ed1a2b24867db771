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

std::uint16_t PeekBdaWord(std::uint16_t offset) { return PeekWord(kBiosDataSegment, offset); }
void PokeBdaWord(std::uint16_t offset, std::uint16_t value) { PokeWord(kBiosDataSegment, offset, value); }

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

bool KeyAvailable(BiosKey& key) {
  if (KeysWaiting() == 0) return false;
  const std::uint16_t word = PeekBdaWord(Slot(kBdaKeyBufferHead));
  key = BiosKey{High(word), Low(word)};
  return true;
}

bool KeyAvailable() { return KeysWaiting() != 0; }

// A program asked to end while it waits gets the key 0000h.
BiosKey ReadKey() {
  if (KeysWaiting() == 0 && !ApplyInputUntilKey()) return BiosKey{};
  const std::uint16_t head = Slot(kBdaKeyBufferHead);
  const std::uint16_t word = PeekBdaWord(head);
  PokeBdaWord(kBdaKeyBufferHead, NextSlot(head));
  return BiosKey{High(word), Low(word)};
}

// AH=01h: ZF clear and AX = the next key when one waits, ZF set otherwise.
void KeyboardBios(RegisterRecord& regs) {
  BiosKey key;
  switch (High(regs.AX)) {
    case 0x00:
      key = ReadKey();
      regs.AX = Word(key.scan, key.ch);
      break;
    case 0x01:
      if (KeyAvailable(key)) {
        regs.AX = Word(key.scan, key.ch);
        regs.Flags &= ~kZeroFlag;
      } else {
        regs.Flags |= kZeroFlag;
      }
      break;
    default: break;
  }
}

void ResetKeyboard() {
  PokeBdaWord(kBdaKeyBufferHead, kBdaKeyBufferStart);
  PokeBdaWord(kBdaKeyBufferTail, kBdaKeyBufferStart);
  PokeByte(kBiosDataSegment, kBdaKeyboardFlags, 0);
}

}  // namespace tabulon::platform
