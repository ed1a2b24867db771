#include "calc/program/key_script.h"

#include <algorithm>

#include "calc/engine.h"
#include "calc/program/key_map.h"

namespace tabulon {
namespace {

constexpr std::size_t kShownTokenChars = 40;  // an unknown token longer than this is cut in the message
constexpr std::size_t kLongestToken = 5;      // "NOKEY"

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

// The key of a whole token, or false.
bool WholeToken(std::string_view token, std::uint8_t& code) {
  code = KeyCodeFromToken(token);
  if (code == 0 && !IsNoKey(token)) return false;
  return true;
}

// Pre: run is not empty. The longest key token at the start of `run`: its
// length (0 for none) and key.
std::size_t LongestTokenAt(std::string_view run, std::uint8_t& code) {
  for (std::size_t length = std::min(run.size(), kLongestToken); length > 0; --length)
    if (WholeToken(run.substr(0, length), code)) return length;
  return 0;
}

// Keys written without blanks between them, as typed ("12.5x4="): the
// longest key token at each place, so that CE is not C and E, nor SQRT SQR
// and T. False when some place starts no token.
bool SplitRun(std::string_view run, std::vector<std::uint8_t>& codes) {
  while (!run.empty()) {
    std::uint8_t code = 0;
    const std::size_t length = LongestTokenAt(run, code);
    if (length == 0) return false;
    codes.push_back(code);
    run.remove_prefix(length);
  }
  return true;
}

bool AppendToken(std::string_view token, std::vector<std::uint8_t>& codes, std::string& error) {
  const std::size_t before = codes.size();
  std::uint8_t code = 0;
  if (WholeToken(token, code)) {
    codes.push_back(code);
  } else if (IsDigitRun(token)) {
    for (char c : token) codes.push_back(KeyCodeFromToken(std::string_view(&c, 1)));
  } else if (!SplitRun(token, codes)) {
    codes.resize(before);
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
  if (key != nullptr && KeyCentreAt(code, key->column, key->row, column, row)) return;
  column = kNoKeyColumn;
  row = kNoKeyRow;
}

bool KeyScriptFromSequence(std::string_view sequence, bool trace, std::string& script, std::string& error) {
  std::vector<std::uint8_t> codes;
  if (!KeyCodesFromSequence(sequence, codes, error)) return false;
  const std::string dump = std::string(kDumpDisplayLine) + "\n";
  script.clear();
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const std::uint8_t code = codes[i];
    // The off key ends the run before any later line: the display is dumped
    // just before its click (with `trace`, the key before it did so). It
    // stands then as the off key leaves it, since every key before has
    // converted and shown the open entry already, which is all the off key
    // does to the display.
    const KeyRecord* key = FindKey(code);
    const bool off = key != nullptr && key->action == KeyAction::kOff;
    if (off && (!trace || i == 0)) script += dump;
    int column = 0, row = 0;
    KeyClickCell(code, column, row);
    script += "click " + std::to_string(column) + " " + std::to_string(row) + "\n";
    if (off) return true;
    if (trace) script += dump;
  }
  if (!trace || codes.empty()) script += dump;
  return true;
}

}  // namespace tabulon
