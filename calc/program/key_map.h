// The calculator's keyboard: which of its keys a PC key (BIOS scan code and
// character) stands for, where that key is on the screen now, and the
// display's number as text. An interactive host works a typed key as a click
// on the key's centre; the program itself still sees only the mouse.
//
// The map follows the usual desktop calculator's keys: digits, '.' and ','
// the point, + - * x / the operators, '=' and Enter equals, Backspace, Esc C,
// Delete CE, '@' square root, 'q' square, 'r' reciprocal, '%' percent, and
// Ctrl+P, Ctrl+Q, Ctrl+R, Ctrl+L for M+, M-, MR, MC, with p, m, g, l as well
// for the browsers, which keep those Ctrl keys; capital X multiplies too.
#pragma once

#include <cstdint>
#include <string>

namespace tabulon {

// The calculator key (its code 1-28) for a PC key; 0 for a key without a meaning.
std::uint8_t CalculatorKeyFor(std::uint8_t scan, std::uint8_t ch);

// Where a click works calculator key `code` when its push button has its
// top-left cell at (x, y): the button's centre, the middle of its caption.
// The one rule for where a key is clicked, wherever the button stands.
// False when `code` is no key.
bool KeyCentreAt(std::uint8_t code, int x, int y, int& column, int& row);

// The cell (1-based) at the centre of calculator key `code` where its push
// button is now (the window may have been dragged). False when the keypad is
// not built (before the first build, during a restart) or `code` is no key.
// Reads the widget tables only; safe at any moment the program polls.
bool KeyCentreNow(std::uint8_t code, int& column, int& row);

// Both at once: the centre of the key a PC key stands for.
bool CalculatorKeyCentre(std::uint8_t scan, std::uint8_t ch, int& column, int& row);

// True when a PC key stands for a calculator key.
bool KeyHasMeaning(std::uint8_t scan, std::uint8_t ch);

// The keypad's 28 keys by index 0-27, in its rows from the top left: what a
// screen reader says for each and the keyboard keys that work it (empty for
// OFF, which has none); false past the end.
bool SpokenKeyName(int index, const char*& spoken, const char*& keys);
// The centre of the key of that index where its button is now (as KeyCentreNow).
bool SpokenKeyCentre(int index, int& column, int& row);

// The number the display shows, without its blanks ("-12.5"), in code page
// 437; empty while there is no display.
std::string DisplayNumberText();

// The display as a screen reader should hear it: the number, then " Error,
// C clears it" in the error state and " Memory" while the memory holds a
// number; empty while there is no display.
std::string SpokenDisplayText();

// The cell (1-based) of the display's right end, where its number ends:
// where a person looks first. False while there is no display.
bool DisplayEndNow(int& column, int& row);

// The lines --help shows for the keyboard.
extern const char* const kKeyboardHelp;

}  // namespace tabulon
