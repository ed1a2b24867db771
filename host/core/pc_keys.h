// The PC keyboard as every host names it: each key a host can report becomes
// the pair the keyboard BIOS gives a program, scan code and character code,
// with the scan codes of the US layout.
//
// One table of named keys (the script's key names are a column of it; keys
// without a name there are for the interactive hosts only), the scan code of
// each printable character, the control characters as Ctrl with a key, the
// numeric keypad, and the characters of code page 437 beyond ASCII, which
// the PC delivers with scan code 0 (a character entered by its code).
#pragma once

#include <cstdint>
#include <string_view>

namespace tabulon::host {

struct PcKey {
  std::uint8_t scan = 0;
  std::uint8_t ch = 0;
};

enum class NamedKey : std::uint8_t {
  kEnter, kHome, kEnd, kLeft, kRight, kUp, kDown, kBackspace, kDelete, kTab, kEsc, kSpace,
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
  kInsert, kPageUp, kPageDown, kShiftTab,
};

PcKey KeyOf(NamedKey key);

// The key of a name as a script's `key` line takes it: a named key (case
// does not matter) or one printable character. False for anything else.
bool KeyFromName(std::string_view name, std::uint8_t& scan, std::uint8_t& ch);

// A printable ASCII character (20h-7Eh) typed: its key. False otherwise.
bool KeyFromCharacter(unsigned char c, PcKey& key);

// The key that types a control character 00h-1Fh: Backspace, Tab, Enter and
// Esc for their own codes, else Ctrl with the key of the character 40h above
// it (Ctrl-A 01h, Ctrl-@ 00h, ...). Pre: c < 20h.
PcKey KeyFromControl(unsigned char c);

// Alt with a printable character: the character's scan code alone.
// Pre: 20h <= c < 7Fh.
PcKey AltKeyOf(unsigned char c);

// A key of the numeric keypad by the label on it: '0'-'9', '*', '+', '-',
// '.', '/', and 0Dh for its Enter. False for any other label.
bool KeypadKey(char label, PcKey& key);

// The key of one typed character: printable ASCII as KeyFromCharacter;
// another character of code page 437 (80h-FFh) with scan code 0, as the PC
// delivers a character entered by its code; false for anything else.
bool KeyFromCodePoint(char32_t cp, std::uint8_t& scan, std::uint8_t& ch);

}  // namespace tabulon::host
