/*
 * Cuts a --keys text at its blanks, turns the tokens into key codes and writes those as the click
 * and dump lines of a host script. The codes pass from AppendToken through KeyCodesFromSequence to
 * KeyScriptFromSequence, which asks KeyClickCell for the cell of each click. An unknown token ends
 * the work with a message. No state is kept between calls.
 */
#include "calc/program/key_script.h"

#include "calc/engine.h"

namespace tabulon {
namespace {

constexpr std::size_t kShownTokenChars = 40;  // an unknown token longer than this is cut in the message

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Counts no points: "1..2" passes and is typed as four keys.
bool IsDigitRun(std::string_view token) {
  for (char c : token) {
    if ((c < '0' || c > '9') && c != '.') return false;
  }
  return !token.empty();
}

bool IsNoKey(std::string_view token) {
  static constexpr std::string_view kName = "NOKEY";
  if (token.size() != kName.size()) return false;
  for (std::size_t i = 0; i < token.size(); ++i) {
    const char upper = token[i] >= 'a' && token[i] <= 'z' ? static_cast<char>(token[i] - 'a' + 'A') : token[i];
    if (upper != kName[i]) return false;
  }
  return true;
}

// The token as a message shows it: printable ASCII, other bytes as '?', cut.
std::string Printable(std::string_view token) {
  std::string shown;
  // Bytes above 127 become '?' whether char is signed or not, as they fall below ' ' or above '~'.
  for (char c : token.substr(0, kShownTokenChars)) shown += c >= ' ' && c <= '~' ? c : '?';
  if (token.size() > kShownTokenChars) shown += "...";
  return shown;
}

bool AppendToken(std::string_view token, std::vector<std::uint8_t>& codes, std::string& error) {
  if (const std::uint8_t code = KeyCodeFromToken(token); code != 0) {
    codes.push_back(code);
  } else if (IsNoKey(token)) {
    codes.push_back(kNoKey);
  } else if (IsDigitRun(token)) {
    // "12.5" gives four codes. The results are not checked, so every digit and the point must have
    // a code; a 0 would pass as kNoKey.
    for (char c : token) codes.push_back(KeyCodeFromToken(std::string_view(&c, 1)));
  } else {
    error = "unknown key '" + Printable(token) +
            "' in --keys (keys: 0-9 . = + - x * / C CE BS M+ M- MR MC SQRT % 1/x SQR OFF NOKEY)";
    return false;
  }
  return true;
}

}  // namespace

// On failure `codes` keeps the keys before the bad token.
bool KeyCodesFromSequence(std::string_view sequence, std::vector<std::uint8_t>& codes, std::string& error) {
  codes.clear();
  std::size_t i = 0;
  while (i < sequence.size()) {
    if (IsBlank(sequence[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < sequence.size() && !IsBlank(sequence[end])) ++end;
    if (!AppendToken(sequence.substr(i, end - i), codes, error)) return false;
    i = end;
  }
  return true;
}

void KeyClickCell(std::uint8_t code, int& column, int& row) {
  const KeyRecord* key = FindKey(code);
  // The offsets lead from the key's table place to its caption: place 10, 5 gives cell 12, 6.
  column = key ? key->column + 2 : kNoKeyColumn;
  row = key ? key->row + 1 : kNoKeyRow;
}

bool KeyScriptFromSequence(std::string_view sequence, bool trace, std::string& script, std::string& error) {
  std::vector<std::uint8_t> codes;
  // Leaves `script` untouched on failure, as it is cleared only after this.
  if (!KeyCodesFromSequence(sequence, codes, error)) return false;
  const std::string dump = std::string(kDumpDisplayLine) + "\n";
  script.clear();
  for (std::uint8_t code : codes) {
    int column = 0, row = 0;
    KeyClickCell(code, column, row);
    script += "click " + std::to_string(column) + " " + std::to_string(row) + "\n";
    if (trace) script += dump;
  }
  // With trace the loop has already dumped after the last key; only an empty sequence still needs
  // its dump.
  if (!trace || codes.empty()) script += dump;
  return true;
}

}  // namespace tabulon
