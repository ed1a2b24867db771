#include "calc/program/key_map.h"

#include <iterator>
#include <string_view>

#include "calc/engine.h"
#include "calc/program/calculator.h"
#include "toolkit/push_button.h"
#include "toolkit/registry.h"

namespace tabulon {
namespace {

constexpr std::uint8_t kAnyScan = 0;
constexpr std::uint8_t kDeleteScan = 83;  // with character 0; the keypad's point has 83 and '.'

// A PC key and the calculator key (its code) it stands for. A row with
// kAnyScan matches the character whatever the scan code; any other row
// matches scan code and character both.
struct KeyBinding {
  std::uint8_t scan;
  std::uint8_t ch;
  std::uint8_t code;
};

// The digits 0-9 stand for their own keys (DigitKey); everything else is here.
//   scan       ch    key
constexpr KeyBinding kBindings[] = {
    {kAnyScan, '.', kKeyPoint},             // 0
    {kAnyScan, ',', kKeyPoint},             // 1
    {kAnyScan, '+', kKeyAdd},               // 2
    {kAnyScan, '-', kKeySubtract},          // 3
    {kAnyScan, '*', kKeyMultiply},          // 4
    {kAnyScan, 'x', kKeyMultiply},          // 5
    {kAnyScan, 'X', kKeyMultiply},          // 6 Shift or Caps Lock
    {kAnyScan, '/', kKeyDivide},            // 7
    {kAnyScan, '=', kKeyEquals},            // 8
    {kAnyScan, 0x0D, kKeyEquals},           // 9 Enter
    {kAnyScan, 0x0A, kKeyEquals},           // 10 a newline: Ctrl+Enter, Ctrl+J (a terminal's LF)
    {kAnyScan, 0x08, kKeyBackspace},        // 11 Backspace
    {kAnyScan, 0x1B, kKeyClear},            // 12 Esc
    {kDeleteScan, 0, kKeyClearEntry},       // 13 Delete
    {kAnyScan, '@', kKeySquareRoot},        // 14
    {kAnyScan, 'q', kKeySquare},            // 15
    {kAnyScan, 'r', kKeyReciprocal},        // 16
    {kAnyScan, '%', kKeyPercent},           // 17
    {kAnyScan, 0x10, kKeyMemoryAdd},        // 18 Ctrl+P
    {kAnyScan, 0x11, kKeyMemorySubtract},   // 19 Ctrl+Q
    {kAnyScan, 0x12, kKeyMemoryRecall},     // 20 Ctrl+R
    {kAnyScan, 0x0C, kKeyMemoryClear},      // 21 Ctrl+L
    // Browsers keep Ctrl+P (print), Ctrl+Q (quit), Ctrl+R (reload) and
    // Ctrl+L (address bar) for themselves: a letter each as well, free
    // everywhere (q and r are taken: p plus, m minus, g get, l as Ctrl+L).
    {kAnyScan, 'p', kKeyMemoryAdd},         // 22
    {kAnyScan, 'm', kKeyMemorySubtract},    // 23
    {kAnyScan, 'g', kKeyMemoryRecall},      // 24
    {kAnyScan, 'l', kKeyMemoryClear},       // 25
};
static_assert(sizeof(kBindings) / sizeof(kBindings[0]) == 26, "twenty-six keys besides the digits");

// The 28 keys as a screen reader should say them, with the keyboard keys
// that work each, in the keypad's rows from the top left.
struct SpokenKey {
  std::uint8_t code;
  const char* spoken;
  const char* keys;
};
//   key               spoken            keyboard
constexpr SpokenKey kSpokenKeys[] = {
    // row 1 of the keypad
    {kKeyClear,           "clear",          "Esc"},
    {kKeyMemoryAdd,       "memory plus",    "Ctrl+P or p"},
    {DigitKey(7),         "7",              "7"},
    {DigitKey(8),         "8",              "8"},
    {DigitKey(9),         "9",              "9"},
    {kKeyDivide,          "divide",         "/"},
    {kKeySquareRoot,      "square root",    "@"},
    // row 2 of the keypad
    {kKeyClearEntry,      "clear entry",    "Delete"},
    {kKeyMemorySubtract,  "memory minus",   "Ctrl+Q or m"},
    {DigitKey(4),         "4",              "4"},
    {DigitKey(5),         "5",              "5"},
    {DigitKey(6),         "6",              "6"},
    {kKeyMultiply,        "times",          "*, x or X"},
    {kKeyPercent,         "percent",        "%"},
    // row 3 of the keypad
    {kKeyBackspace,       "backspace",      "Backspace"},
    {kKeyMemoryRecall,    "memory recall",  "Ctrl+R or g"},
    {DigitKey(1),         "1",              "1"},
    {DigitKey(2),         "2",              "2"},
    {DigitKey(3),         "3",              "3"},
    {kKeySubtract,        "minus",          "-"},
    {kKeyReciprocal,      "reciprocal",     "r"},
    // row 4 of the keypad
    {kKeyOff,             "off",            ""},
    {kKeyMemoryClear,     "memory clear",   "Ctrl+L or l"},
    {DigitKey(0),         "0",              "0"},
    {kKeyPoint,           "point",          ". or ,"},
    {kKeyEquals,          "equals",         "= or Enter"},
    {kKeyAdd,             "plus",           "+"},
    {kKeySquare,          "square",         "q"},
};
static_assert(sizeof(kSpokenKeys) / sizeof(kSpokenKeys[0]) == 28, "one row per key of the keypad");

const Layer& CalculatorLayer() { return Registry().layers[0]; }

}  // namespace

const char* const kKeyboardHelp =
    "In the terminal and the window the keyboard works the calculator's keys:\n"
    "  0-9 . ,          the digits and the point\n"
    "  + - * x X /      the operators\n"
    "  = Enter Ctrl+J   equals (a newline, pasted too, is Enter)\n"
    "  Backspace        backspace\n"
    "  Esc              C\n"
    "  Delete           CE\n"
    "  @ q r %          square root, square, reciprocal (1/x), percent\n"
    "  Ctrl+P Ctrl+Q Ctrl+R Ctrl+L   M+ M- MR MC\n"
    "  p m g l          M+ M- MR MC as well (where Ctrl+P ... are the browser's)\n"
    "Pasted text (Ctrl+V in the window) is typed key by key. In the window Ctrl+C\n"
    "copies the display's number; in the terminal Ctrl-C ends the program and Ctrl-Z\n"
    "suspends it (fg brings it back).";

std::uint8_t CalculatorKeyFor(std::uint8_t scan, std::uint8_t ch) {
  if (ch >= '0' && ch <= '9') return DigitKey(ch - '0');
  for (const KeyBinding& binding : kBindings) {
    if (binding.ch == ch && (binding.scan == kAnyScan || binding.scan == scan)) return binding.code;
  }
  return 0;
}

bool KeyCentreAt(std::uint8_t code, int x, int y, int& column, int& row) {
  const KeyRecord* key = FindKey(code);
  if (key == nullptr) return false;
  column = x + PushButtonWidth(key->label.size()) / 2;
  row = y + kPushButtonHeight / 2;
  return true;
}

bool KeyCentreNow(std::uint8_t code, int& column, int& row) {
  const auto& buttons = CalculatorLayer().push_buttons;
  if (code < 1 || code > buttons.count || code > kWidgetSlots) return false;
  const WidgetRecord* button = buttons.slots[code];
  return button != nullptr && KeyCentreAt(code, button->x, button->y, column, row);
}

bool CalculatorKeyCentre(std::uint8_t scan, std::uint8_t ch, int& column, int& row) {
  const std::uint8_t code = CalculatorKeyFor(scan, ch);
  return code != 0 && KeyCentreNow(code, column, row);
}

bool SpokenKeyCentre(int index, int& column, int& row) {
  if (index < 0 || index >= static_cast<int>(std::size(kSpokenKeys))) return false;
  return KeyCentreNow(kSpokenKeys[index].code, column, row);
}

bool SpokenKeyName(int index, const char*& spoken, const char*& keys) {
  if (index < 0 || index >= static_cast<int>(std::size(kSpokenKeys))) return false;
  spoken = kSpokenKeys[index].spoken;
  keys = kSpokenKeys[index].keys;
  return true;
}

bool KeyHasMeaning(std::uint8_t scan, std::uint8_t ch) { return CalculatorKeyFor(scan, ch) != 0; }

bool DisplayEndNow(int& column, int& row) {
  const auto& labels = CalculatorLayer().labels;
  if (labels.count < kDisplayLabel || labels.slots[kDisplayLabel] == nullptr) return false;
  const LabelRecord& display = *labels.slots[kDisplayLabel];
  column = display.x + display.width - 1;
  row = display.y;
  return true;
}

std::string DisplayNumberText() {
  const auto& labels = CalculatorLayer().labels;
  if (labels.count < kDisplayLabel || labels.slots[kDisplayLabel] == nullptr) return {};
  std::string text;
  for (char c : labels.slots[kDisplayLabel]->text.View())
    if (c != ' ') text += c;
  return text;
}

std::string SpokenDisplayText() {
  std::string text = DisplayNumberText();
  const auto& labels = CalculatorLayer().labels;
  if (text.empty() || labels.count < kIndicatorLabel || labels.slots[kIndicatorLabel] == nullptr) return text;
  const std::string_view indicator = labels.slots[kIndicatorLabel]->text.View();
  if (indicator.find('E') != std::string_view::npos) text += " Error, C clears it";
  if (indicator.find('M') != std::string_view::npos) text += " Memory";
  return text;
}

}  // namespace tabulon
