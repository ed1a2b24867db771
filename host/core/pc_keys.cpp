#include "host/core/pc_keys.h"

#include "host/core/cp437.h"

namespace tabulon::host {
namespace {

struct NamedKeyRow {
  NamedKey key;
  const char* name;  // as a script names it; nullptr: no script name
  PcKey pc;
};

// The named keys, in the order of NamedKey, with the PC's scan codes and the
// characters the BIOS gives.
//   key                    script name  scan, char
constexpr NamedKeyRow kNamedKeys[] = {
    {NamedKey::kEnter, "Enter", {28, 13}},          //  0
    {NamedKey::kHome, "Home", {71, 0}},             //  1
    {NamedKey::kEnd, "End", {79, 0}},               //  2
    {NamedKey::kLeft, "Left", {75, 0}},             //  3
    {NamedKey::kRight, "Right", {77, 0}},           //  4
    {NamedKey::kUp, "Up", {72, 0}},                 //  5
    {NamedKey::kDown, "Down", {80, 0}},             //  6
    {NamedKey::kBackspace, "Backspace", {14, 8}},   //  7
    {NamedKey::kDelete, "Delete", {83, 0}},         //  8
    {NamedKey::kTab, "Tab", {15, 9}},               //  9
    {NamedKey::kEsc, "Esc", {1, 27}},               // 10
    {NamedKey::kSpace, "Space", {57, 32}},          // 11
    {NamedKey::kF1, "F1", {59, 0}},                 // 12
    {NamedKey::kF2, "F2", {60, 0}},                 // 13
    {NamedKey::kF3, "F3", {61, 0}},                 // 14
    {NamedKey::kF4, "F4", {62, 0}},                 // 15
    {NamedKey::kF5, "F5", {63, 0}},                 // 16
    {NamedKey::kF6, "F6", {64, 0}},                 // 17
    {NamedKey::kF7, "F7", {65, 0}},                 // 18
    {NamedKey::kF8, "F8", {66, 0}},                 // 19
    {NamedKey::kF9, "F9", {67, 0}},                 // 20
    {NamedKey::kF10, "F10", {68, 0}},               // 21
    {NamedKey::kF11, nullptr, {133, 0}},            // 22
    {NamedKey::kF12, nullptr, {134, 0}},            // 23
    {NamedKey::kInsert, nullptr, {82, 0}},          // 24
    {NamedKey::kPageUp, nullptr, {73, 0}},          // 25
    {NamedKey::kPageDown, nullptr, {81, 0}},        // 26
    {NamedKey::kShiftTab, nullptr, {15, 0}},        // 27: the scan code alone
};
constexpr int kNamedKeyCount = sizeof(kNamedKeys) / sizeof(kNamedKeys[0]);
static_assert(kNamedKeyCount == static_cast<int>(NamedKey::kShiftTab) + 1, "one row per named key");

constexpr bool RowsInOrder() {
  for (int i = 0; i < kNamedKeyCount; ++i)
    if (static_cast<int>(kNamedKeys[i].key) != i) return false;
  return true;
}
static_assert(RowsInOrder(), "the rows follow NamedKey");

// The scan code of each printable character (20h-7Eh) on the US layout;
// a shifted character shares its key's code.
//   scan codes of the characters 20h + index, eight a line
constexpr std::uint8_t kPrintableScan[] = {
    57, 2,  40, 4,  5,  6,  8,  40,  // 20-27   ! " # $ % & '
    10, 11, 9,  13, 51, 12, 52, 53,  // 28-2F ( ) * + , - . /
    11, 2,  3,  4,  5,  6,  7,  8,   // 30-37 0-7
    9,  10, 39, 39, 51, 13, 52, 53,  // 38-3F 8 9 : ; < = > ?
    3,  30, 48, 46, 32, 18, 33, 34,  // 40-47 @ A-G
    35, 23, 36, 37, 38, 50, 49, 24,  // 48-4F H-O
    25, 16, 19, 31, 20, 22, 47, 17,  // 50-57 P-W
    45, 21, 44, 26, 43, 27, 7,  12,  // 58-5F X Y Z [ \ ] ^ _
    41, 30, 48, 46, 32, 18, 33, 34,  // 60-67 ` a-g
    35, 23, 36, 37, 38, 50, 49, 24,  // 68-6F h-o
    25, 16, 19, 31, 20, 22, 47, 17,  // 70-77 p-w
    45, 21, 44, 26, 43, 27, 41,      // 78-7E x y z { | } ~
};
static_assert(sizeof(kPrintableScan) == 0x7F - 0x20, "one code per printable character");

// The numeric keypad by its labels, with its own scan codes (the digits are
// those of the cursor keys that share them).
//   label  scan, char
constexpr struct {
  char label;
  PcKey pc;
} kKeypad[] = {
    {'\r', {28, 0x0D}}, {'*', {55, '*'}}, {'+', {78, '+'}}, {'-', {74, '-'}}, {'.', {83, '.'}},
    {'/', {53, '/'}},   {'0', {82, '0'}}, {'1', {79, '1'}}, {'2', {80, '2'}}, {'3', {81, '3'}},
    {'4', {75, '4'}},   {'5', {76, '5'}}, {'6', {77, '6'}}, {'7', {71, '7'}}, {'8', {72, '8'}},
    {'9', {73, '9'}},
};
static_assert(sizeof(kKeypad) / sizeof(kKeypad[0]) == 16, "the sixteen keypad keys");

bool Printable(unsigned char c) { return c >= 0x20 && c < 0x7F; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

}  // namespace

PcKey KeyOf(NamedKey key) {
  const int index = static_cast<int>(key);
  return index >= 0 && index < kNamedKeyCount ? kNamedKeys[index].pc : PcKey{};
}

bool KeyFromCharacter(unsigned char c, PcKey& key) {
  if (!Printable(c)) return false;
  key = {kPrintableScan[c - 0x20], c};
  return true;
}

bool KeyFromName(std::string_view name, std::uint8_t& scan, std::uint8_t& ch) {
  PcKey key;
  bool found = name.size() == 1 && KeyFromCharacter(static_cast<unsigned char>(name[0]), key);
  for (int i = 0; i < kNamedKeyCount && !found && name.size() > 1; ++i) {
    found = kNamedKeys[i].name != nullptr && SameWord(name, kNamedKeys[i].name);
    if (found) key = kNamedKeys[i].pc;
  }
  if (!found) return false;
  scan = key.scan;
  ch = key.ch;
  return true;
}

PcKey KeyFromControl(unsigned char c) {
  switch (c) {
    case 0x08: return KeyOf(NamedKey::kBackspace);
    case 0x09: return KeyOf(NamedKey::kTab);
    case 0x0D: return KeyOf(NamedKey::kEnter);
    case 0x1B: return KeyOf(NamedKey::kEsc);
    default: return {kPrintableScan[((c & 0x1F) | 0x40) - 0x20], static_cast<std::uint8_t>(c & 0x1F)};
  }
}

PcKey AltKeyOf(unsigned char c) { return {Printable(c) ? kPrintableScan[c - 0x20] : std::uint8_t{0}, 0}; }

bool KeypadKey(char label, PcKey& key) {
  for (const auto& row : kKeypad) {
    if (row.label != label) continue;
    key = row.pc;
    return true;
  }
  return false;
}

bool KeyFromCodePoint(char32_t cp, std::uint8_t& scan, std::uint8_t& ch) {
  PcKey key;
  bool found = cp < 0x80 && KeyFromCharacter(static_cast<unsigned char>(cp), key);
  for (int code = 0x80; code <= 0xFF && !found && cp >= 0x80; ++code) {
    found = Cp437ToUnicode(static_cast<std::uint8_t>(code)) == cp;
    if (found) key = {0, static_cast<std::uint8_t>(code)};
  }
  if (!found) return false;
  scan = key.scan;
  ch = key.ch;
  return true;
}

}  // namespace tabulon::host
