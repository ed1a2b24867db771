#include "calc/program/key_map.h"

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
    {kAnyScan, '/', "/"},      // 6
    {kAnyScan, '=', "="},      // 7
    {kAnyScan, 0x0D, "="},     // 8 Enter
    {kAnyScan, 0x08, "BS"},    // 9 Backspace
    {kAnyScan, 0x1B, "C"},     // 10 Esc
    {kDeleteScan, 0, "CE"},    // 11 Delete
    {kAnyScan, '@', "SQRT"},   // 12
    {kAnyScan, 'q', "SQR"},    // 13
    {kAnyScan, 'r', "1/x"},    // 14
    {kAnyScan, '%', "%"},      // 15
    {kAnyScan, 0x10, "M+"},    // 16 Ctrl+P
    {kAnyScan, 0x11, "M-"},    // 17 Ctrl+Q
    {kAnyScan, 0x12, "MR"},    // 18 Ctrl+R
    {kAnyScan, 0x0C, "MC"},    // 19 Ctrl+L
};
static_assert(sizeof(kBindings) / sizeof(kBindings[0]) == 20, "twenty keys besides the digits");

const Layer& CalculatorLayer() { return Registry().layers[0]; }

}  // namespace

const char* const kKeyboardHelp =
    "In the terminal and the window the keyboard works the calculator's keys:\n"
    "  0-9 . ,          the digits and the point\n"
    "  + - * x /        the operators\n"
    "  = Enter          equals\n"
    "  Backspace        backspace\n"
    "  Esc              C\n"
    "  Delete           CE\n"
    "  @ q r %          square root, square, reciprocal (1/x), percent\n"
    "  Ctrl+P Ctrl+Q Ctrl+R Ctrl+L   M+ M- MR MC\n"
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

std::string DisplayNumberText() {
  const auto& labels = CalculatorLayer().labels;
  if (labels.count < kDisplayLabel || labels.slots[kDisplayLabel] == nullptr) return {};
  std::string text;
  for (char c : labels.slots[kDisplayLabel]->text.View())
    if (c != ' ') text += c;
  return text;
}

}  // namespace tabulon
