// The calculator engine: registers, the 28 keys and left-to-right evaluation.
//
// PressKey performs one key's action and then converts the typed entry into
// the accumulator (no pending operation) or the second operand (an operation
// pending) and shows it. Every result and failure reaches the screen through
// ShowValue and ShowIndicator (calc/display.h); a failed calculation puts the
// engine into the error state, which only C leaves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "real48/real48.h"
#include "platform/pstring.h"

namespace tabulon {

// Pending operations, also the operator key code minus 20.
inline constexpr std::uint8_t kOpNone = 0;
inline constexpr std::uint8_t kOpDivide = 1;
inline constexpr std::uint8_t kOpMultiply = 2;
inline constexpr std::uint8_t kOpSubtract = 3;
inline constexpr std::uint8_t kOpAdd = 4;

// Digits and at most one point; after a conversion at most this many characters.
inline constexpr std::size_t kEntryLimit = 11;

// The engine's one set of registers. Invariants kept by every key:
// PendingOp 0 goes with Operand 0, MemoryFlag 0 with Memory 0, and Operand
// is 0 throughout the error state. An Operand of 0 means "no second operand".
struct CalculatorRegisters {
  Real48 Accumulator;             // X: first operand and every result
  Real48 Memory;                  // M
  std::uint8_t MemoryFlag = 0;    // 1 while the memory indicator is on
  std::uint8_t ErrorFlag = 0;     // 1 in the error state
  Real48 Operand;                 // Y: second operand, shown while an operation is pending
  std::uint8_t PointFlag = 0;     // 1 while the entry holds a point
  std::uint8_t EntryFull = 0;     // 1 once a conversion saw 11 characters
  std::uint8_t PendingOp = 0;     // kOpNone .. kOpAdd
  PString Entry;                  // digits and point typed since the last operation
  std::uint16_t ParsePosition = 0;  // from the last conversion; 0 = the entry was a number
};

// Read-only view of the registers (tests, fuzzers).
const CalculatorRegisters& Registers();

// Sets every register to zero and the entry empty without showing anything.
void ResetEngineState();

// Zeroes all registers, memory included, and shows 0. The indicator is left alone.
void ResetCalculator();

// Performs the action of key `code` (1..28; 4 and every other value do
// nothing), then converts and shows the open entry.
void PressKey(std::uint8_t code);

// What a key does; the engine dispatches on it.
enum class KeyAction : std::uint8_t {
  kClear, kClearEntry, kBackspace, kOff,
  kMemoryAdd, kMemorySubtract, kMemoryRecall, kMemoryClear,
  kDigit, kPoint, kEquals, kOperator,
  kSquareRoot, kPercent, kReciprocal, kSquare,
};

// One push button of the keypad. The label is stored as the button shows it
// in code page 437 (0x10 right triangle, 0xF6 division sign, 0xFD and 0xFE
// redrawn as the radical sign and a raised 2); a digit key's label is the
// digit it appends. Column and row are the button's top-left text cell.
// The tokens name the key on the command line; alias is empty for most keys.
struct KeyRecord {
  std::uint8_t code;
  std::string_view label;
  std::uint8_t column;
  std::uint8_t row;
  KeyAction action;
  std::string_view token;
  std::string_view alias;
};

inline constexpr KeyRecord kKeys[] = {
    // code label   col row action                      token   alias
    {1,  " C ",    3,  5,  KeyAction::kClear,           "C",    ""},  // 1
    {2,  "CE ",    3,  8,  KeyAction::kClearEntry,      "CE",   ""},  // 2
    {3,  " \x10 ", 3,  11, KeyAction::kBackspace,       "BS",   ""},  // 3
    {4,  "OFF",    3,  14, KeyAction::kOff,             "OFF",  ""},  // 4
    {5,  "M+",     10, 5,  KeyAction::kMemoryAdd,       "M+",   ""},  // 5
    {6,  "M-",     10, 8,  KeyAction::kMemorySubtract,  "M-",   ""},  // 6
    {7,  "MR",     10, 11, KeyAction::kMemoryRecall,    "MR",   ""},  // 7
    {8,  "MC",     10, 14, KeyAction::kMemoryClear,     "MC",   ""},  // 8
    {9,  "7",      18, 5,  KeyAction::kDigit,           "7",    ""},  // 9
    {10, "4",      18, 8,  KeyAction::kDigit,           "4",    ""},  // 10
    {11, "1",      18, 11, KeyAction::kDigit,           "1",    ""},  // 11
    {12, "0",      18, 14, KeyAction::kDigit,           "0",    ""},  // 12
    {13, "8",      23, 5,  KeyAction::kDigit,           "8",    ""},  // 13
    {14, "5",      23, 8,  KeyAction::kDigit,           "5",    ""},  // 14
    {15, "2",      23, 11, KeyAction::kDigit,           "2",    ""},  // 15
    {16, ".",      23, 14, KeyAction::kPoint,           ".",    ""},  // 16
    {17, "9",      28, 5,  KeyAction::kDigit,           "9",    ""},  // 17
    {18, "6",      28, 8,  KeyAction::kDigit,           "6",    ""},  // 18
    {19, "3",      28, 11, KeyAction::kDigit,           "3",    ""},  // 19
    {20, "=",      28, 14, KeyAction::kEquals,          "=",    ""},  // 20
    {21, "\xF6",   33, 5,  KeyAction::kOperator,        "/",    ""},  // 21
    {22, "x",      33, 8,  KeyAction::kOperator,        "x",    "*"},  // 22
    {23, "-",      33, 11, KeyAction::kOperator,        "-",    ""},  // 23
    {24, "+",      33, 14, KeyAction::kOperator,        "+",    ""},  // 24
    {25, " \xFD ", 38, 5,  KeyAction::kSquareRoot,      "SQRT", ""},  // 25
    {26, " % ",    38, 8,  KeyAction::kPercent,         "%",    ""},  // 26
    {27, "1/x",    38, 11, KeyAction::kReciprocal,      "1/x",  ""},  // 27
    {28, "x\xFE ", 38, 14, KeyAction::kSquare,          "SQR",  ""},  // 28
};
inline constexpr std::size_t kKeyCount = sizeof(kKeys) / sizeof(kKeys[0]);
static_assert(kKeyCount == 28, "the keypad has 28 keys");

constexpr bool KeyCodesFollowRows() {
  for (std::size_t i = 0; i < kKeyCount; ++i)
    if (kKeys[i].code != i + 1) return false;
  return true;
}
static_assert(KeyCodesFollowRows(), "row i of the key table holds key code i + 1");

// The keys other than the digits by name.
inline constexpr std::uint8_t kKeyClear = 1, kKeyClearEntry = 2, kKeyBackspace = 3, kKeyOff = 4;
inline constexpr std::uint8_t kKeyMemoryAdd = 5, kKeyMemorySubtract = 6, kKeyMemoryRecall = 7, kKeyMemoryClear = 8;
inline constexpr std::uint8_t kKeyPoint = 16, kKeyEquals = 20;
inline constexpr std::uint8_t kKeyDivide = 21, kKeyMultiply = 22, kKeySubtract = 23, kKeyAdd = 24;
inline constexpr std::uint8_t kKeySquareRoot = 25, kKeyPercent = 26, kKeyReciprocal = 27, kKeySquare = 28;

constexpr bool KeyIs(std::uint8_t code, std::string_view token) { return kKeys[code - 1].token == token; }
static_assert(KeyIs(kKeyClear, "C") && KeyIs(kKeyClearEntry, "CE") && KeyIs(kKeyBackspace, "BS") &&
                  KeyIs(kKeyOff, "OFF") && KeyIs(kKeyMemoryAdd, "M+") && KeyIs(kKeyMemorySubtract, "M-") &&
                  KeyIs(kKeyMemoryRecall, "MR") && KeyIs(kKeyMemoryClear, "MC") && KeyIs(kKeyPoint, ".") &&
                  KeyIs(kKeyEquals, "=") && KeyIs(kKeyDivide, "/") && KeyIs(kKeyMultiply, "x") &&
                  KeyIs(kKeySubtract, "-") && KeyIs(kKeyAdd, "+") && KeyIs(kKeySquareRoot, "SQRT") &&
                  KeyIs(kKeyPercent, "%") && KeyIs(kKeyReciprocal, "1/x") && KeyIs(kKeySquare, "SQR"),
              "each name is the key of its token");

// Pre: 0 <= digit <= 9. The key of that digit.
constexpr std::uint8_t DigitKey(int digit) {
  for (const KeyRecord& key : kKeys)
    if (key.action == KeyAction::kDigit && key.token.size() == 1 && key.token[0] == '0' + digit) return key.code;
  return 0;
}
constexpr bool EveryDigitHasAKey() {
  for (int digit = 0; digit <= 9; ++digit)
    if (DigitKey(digit) == 0) return false;
  return true;
}
static_assert(EveryDigitHasAKey(), "ten digit keys");

// The key of code 1..28, or nullptr for any other code.
const KeyRecord* FindKey(std::uint8_t code);

// The key code named by a command-line token (case-insensitive), 0 when unknown.
std::uint8_t KeyCodeFromToken(std::string_view token);

}  // namespace tabulon
