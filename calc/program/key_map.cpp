#include "calc/program/key_map.h"

#include <iterator>
#include <string_view>

#include "calc/engine.h"
#include "calc/program/calculator.h"
#include "toolkit/registry.h"

namespace tabulon {
namespace {

constexpr std::uint8_t kAnyScan = 0;
constexpr std::uint8_t kDeleteScan = 83;  // with character 0; the keypad's point has 83 and '.'

// A PC key and the calculator key (by its --keys token) it stands for. A row
// with kAnyScan matches the character whatever the scan code; any other row
// matches scan code and character both.
struct KeyBinding {
  std::uint8_t scan;
  std::uint8_t ch;
  std::string_view token;
};

// The digits 0-9 stand for their own keys (below); everything else is here.
//   scan         ch     key
constexpr KeyBinding kBindings[] = {
    {kAnyScan, '.', "."},      // 0
    {kAnyScan, ',', "."},      // 1
    {kAnyScan, '+', "+"},      // 2
    {kAnyScan, '-', "-"},      // 3
    {kAnyScan, '*', "x"},      // 4
    {kAnyScan, 'x', "x"},      // 5
    {kAnyScan, 'X', "x"},      // 6 Shift or Caps Lock
    {kAnyScan, '/', "/"},      // 7
    {kAnyScan, '=', "="},      // 8
    {kAnyScan, 0x0D, "="},     // 9 Enter
    {kAnyScan, 0x08, "BS"},    // 10 Backspace
    {kAnyScan, 0x1B, "C"},     // 11 Esc
    {kDeleteScan, 0, "CE"},    // 12 Delete
    {kAnyScan, '@', "SQRT"},   // 13
    {kAnyScan, 'q', "SQR"},    // 14
    {kAnyScan, 'r', "1/x"},    // 15
    {kAnyScan, '%', "%"},      // 16
    {kAnyScan, 0x10, "M+"},    // 17 Ctrl+P
    {kAnyScan, 0x11, "M-"},    // 18 Ctrl+Q
    {kAnyScan, 0x12, "MR"},    // 19 Ctrl+R
    {kAnyScan, 0x0C, "MC"},    // 20 Ctrl+L
    // Browsers keep Ctrl+P (print), Ctrl+Q (quit), Ctrl+R (reload) and
    // Ctrl+L (address bar) for themselves: a letter each as well, free
    // everywhere (q and r are taken: p plus, m minus, g get, l as Ctrl+L).
    {kAnyScan, 'p', "M+"},     // 21
    {kAnyScan, 'm', "M-"},     // 22
    {kAnyScan, 'g', "MR"},     // 23
    {kAnyScan, 'l', "MC"},     // 24
};
static_assert(sizeof(kBindings) / sizeof(kBindings[0]) == 25, "twenty-five keys besides the digits");

// The 28 keys as a screen reader should say them, with the keyboard keys
// that work each, in the keypad's rows from the top left.
struct SpokenKey {
  std::string_view token;  // the key, by its --keys token
  const char* spoken;
  const char* keys;
};
//   key     spoken             keyboard
constexpr SpokenKey kSpokenKeys[] = {
    // row 1 of the keypad
    {"C",    "clear",            "Esc"},
    {"M+",   "memory plus",      "Ctrl+P or p"},
    {"7",    "7",                "7"},
    {"8",    "8",                "8"},
    {"9",    "9",                "9"},
    {"/",    "divide",           "/"},
    {"SQRT", "square root",      "@"},
    // row 2 of the keypad
    {"CE",   "clear entry",      "Delete"},
    {"M-",   "memory minus",     "Ctrl+Q or m"},
    {"4",    "4",                "4"},
    {"5",    "5",                "5"},
    {"6",    "6",                "6"},
    {"x",    "times",            "*, x or X"},
    {"%",    "percent",          "%"},
    // row 3 of the keypad
    {"BS",   "backspace",        "Backspace"},
    {"MR",   "memory recall",    "Ctrl+R or g"},
    {"1",    "1",                "1"},
    {"2",    "2",                "2"},
    {"3",    "3",                "3"},
    {"-",    "minus",            "-"},
    {"1/x",  "reciprocal",       "r"},
    // row 4 of the keypad
    {"OFF",  "off",              ""},
    {"MC",   "memory clear",     "Ctrl+L or l"},
    {"0",    "0",                "0"},
    {".",    "point",            ". or ,"},
    {"=",    "equals",           "= or Enter"},
    {"+",    "plus",             "+"},
    {"SQR",  "square",           "q"},
};
static_assert(sizeof(kSpokenKeys) / sizeof(kSpokenKeys[0]) == 28, "one row per key of the keypad");

const Layer& CalculatorLayer() { return Registry().layers[0]; }

}  // namespace

const char* const kKeyboardHelp =
    "In the terminal and the window the keyboard works the calculator's keys:\n"
    "  0-9 . ,          the digits and the point\n"
    "  + - * x X /      the operators\n"
    "  = Enter          equals\n"
    "  Backspace        backspace\n"
    "  Esc              C\n"
    "  Delete           CE\n"
    "  @ q r %          square root, square, reciprocal (1/x), percent\n"
    "  Ctrl+P Ctrl+Q Ctrl+R Ctrl+L   M+ M- MR MC\n"
    "  p m g l          M+ M- MR MC as well (where Ctrl+P ... are the browser's)\n"
    "Pasted text (Ctrl+V in the window) is typed key by key. In the window Ctrl+C\n"
    "copies the display's number; in the terminal Ctrl-C ends the program.";

std::uint8_t CalculatorKeyFor(std::uint8_t scan, std::uint8_t ch) {
  if (ch >= '0' && ch <= '9') {
    const char digit = static_cast<char>(ch);
    return KeyCodeFromToken(std::string_view(&digit, 1));
  }
  for (const KeyBinding& binding : kBindings) {
    if (binding.ch != ch || (binding.scan != kAnyScan && binding.scan != scan)) continue;
    return KeyCodeFromToken(binding.token);
  }
  return 0;
}

bool KeyCentreNow(std::uint8_t code, int& column, int& row) {
  const auto& buttons = CalculatorLayer().push_buttons;
  if (code < 1 || code > buttons.count || code > kWidgetSlots) return false;
  const WidgetRecord* button = buttons.slots[code];
  if (button == nullptr) return false;
  column = button->x + button->width / 2;
  row = button->y + button->height / 2;
  return true;
}

bool CalculatorKeyCentre(std::uint8_t scan, std::uint8_t ch, int& column, int& row) {
  const std::uint8_t code = CalculatorKeyFor(scan, ch);
  return code != 0 && KeyCentreNow(code, column, row);
}

bool SpokenKeyCentre(int index, int& column, int& row) {
  if (index < 0 || index >= static_cast<int>(std::size(kSpokenKeys))) return false;
  return KeyCentreNow(KeyCodeFromToken(kSpokenKeys[index].token), column, row);
}

bool SpokenKeyName(int index, const char*& spoken, const char*& keys) {
  if (index < 0 || index >= static_cast<int>(std::size(kSpokenKeys))) return false;
  spoken = kSpokenKeys[index].spoken;
  keys = kSpokenKeys[index].keys;
  return true;
}

bool KeyHasMeaning(std::uint8_t scan, std::uint8_t ch) { return CalculatorKeyFor(scan, ch) != 0; }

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
