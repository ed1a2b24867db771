// Key sequences for driving the calculator without a person: the tokens of
// the command line's --keys turned into key codes and into the lines of a
// host script that clicks the keypad's buttons where the window is built.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon {

// A click on the window body that hits no key.
inline constexpr std::uint8_t kNoKey = 0;
// Where that click goes: between the memory keys and the digits.
inline constexpr int kNoKeyColumn = 16;
inline constexpr int kNoKeyRow = 6;
// The script line that prints the indicator's two cells and the display's forty.
inline constexpr std::string_view kDumpDisplayLine = "dump row 3 3 44";

// Pre: none (any bytes). Grammar (blanks are spaces, tabs and line ends):
//   SEQ   = { blank } [ WORD { blank { blank } WORD } ] { blank }
//   WORD  = TOKEN | a run of digits and points, typed one key at a time
//         | TOKEN { TOKEN }, the keys as typed without blanks ("12.5x4="),
//           split at the longest TOKEN at each place
//   TOKEN = a key token (KeyCodeFromToken, case-insensitive) | "NOKEY" (any case)
// True with the key codes in order (kNoKey for NOKEY), or false with a
// message naming the first word that is none of these.
bool KeyCodesFromSequence(std::string_view sequence, std::vector<std::uint8_t>& codes, std::string& error);

// The text cell a click on key `code` goes to: KeyCentreAt the key's table
// place (the window is never dragged by a sequence).
// kNoKey and any code outside 1-28 give the body cell above.
void KeyClickCell(std::uint8_t code, int& column, int& row);

// The script for a sequence: a click for every key, then the dump line
// once, or with `trace` after every key (an empty sequence still dumps once).
// The off key ends the run: its click is the script's last line, and the
// display is dumped as it stands when the off key ends the run.
bool KeyScriptFromSequence(std::string_view sequence, bool trace, std::string& script, std::string& error);

}  // namespace tabulon
