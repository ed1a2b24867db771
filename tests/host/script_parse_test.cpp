/*
 * Checks that a script line is read into the right command, or refused with a message that says
 * what is wrong. Small builder functions fill an Expected record from its defaults, and the
 * accepting table compares it with the parsed command field by field, so a stray value in a field
 * the verb does not use fails too. The refusing table looks for a part of the message. KeyFromName
 * is also tested directly, and the last test feeds mixed bytes only to see that parsing returns.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/core/script.h"

namespace tabulon::host {
namespace {

using platform::MouseButton;
using V = ScriptVerb;

// One expected command: the fields a verb uses, the others left at zero.
struct Expected {
  V verb = V::kNothing;
  int column = 0, row = 0, column2 = 0, row2 = 0;
  // Verbs without a button must leave kLeft here, so it is the rows for right and middle that show
  // the button word is read.
  MouseButton button = MouseButton::kLeft;
  int scan = 0, ch = 0;
  std::string text;
  std::uint32_t polls = 0;
};

Expected Verb(V verb) {
  Expected e;
  e.verb = verb;
  return e;
}
Expected Cell(V verb, int c, int r) {
  Expected e = Verb(verb);
  e.column = c;
  e.row = r;
  return e;
}
// The start goes into column and row, the end into column2 and row2.
Expected Drag(int c, int r, int c2, int r2) {
  Expected e = Cell(V::kDrag, c, r);
  e.column2 = c2;
  e.row2 = r2;
  return e;
}
// Takes the row first, as the script line does, while Cell takes the column first: "dump row 25 80
// 80" gives column 80, row 25, column2 80, and row2 stays 0.
Expected DumpRow(int r, int c, int c2) {
  Expected e = Cell(V::kDumpRow, c, r);
  e.column2 = c2;
  return e;
}
Expected Button(V verb, MouseButton b) {
  Expected e = Verb(verb);
  e.button = b;
  return e;
}
// A key that types no character has ch 0, as Delete with 83/0; there the scan code alone tells the
// key.
Expected Key(int scan, int ch) {
  Expected e = Verb(V::kKey);
  e.scan = scan;
  e.ch = ch;
  return e;
}
Expected Text(V verb, std::string text) {
  Expected e = Verb(verb);
  e.text = std::move(text);
  return e;
}
Expected Wait(std::uint32_t polls) {
  Expected e = Verb(V::kWait);
  e.polls = polls;
  return e;
}

// Command words and key names ignore case, but a single character keeps it: "key a" and "key A"
// share scan code 30 and differ in ch. Numbers may have leading zeros and are decimal, so "07 003"
// is 7, 3. A # starts a comment only as the first non-blank character; after key it is a key. type
// drops one blank after the word and keeps the others, while screenshot trims the end of the name
// and keeps blanks inside it.
TEST(ParseScriptLine, AcceptsEveryCommandForm) {
  const struct {
    const char* line;
    Expected want;
  } cases[] = {
      {"", Verb(V::kNothing)},
      {"   \t ", Verb(V::kNothing)},
      {"# click 1 1", Verb(V::kNothing)},
      {"  #comment", Verb(V::kNothing)},
      {"move 1 1", Cell(V::kMove, 1, 1)},
      {"move 80 25", Cell(V::kMove, 80, 25)},
      {"  MOVE\t07  003  ", Cell(V::kMove, 7, 3)},
      {"click 12 5", Cell(V::kClick, 12, 5)},
      {"rclick 40 13", Cell(V::kRightClick, 40, 13)},
      {"drag 2 1 30 20", Drag(2, 1, 30, 20)},
      {"press left", Button(V::kPress, MouseButton::kLeft)},
      {"press Right", Button(V::kPress, MouseButton::kRight)},
      {"release middle", Button(V::kRelease, MouseButton::kMiddle)},
      {"key Enter", Key(28, 13)},
      {"key enter", Key(28, 13)},
      {"key Backspace", Key(14, 8)},
      {"key Delete", Key(83, 0)},
      {"key Home", Key(71, 0)},
      {"key End", Key(79, 0)},
      {"key Left", Key(75, 0)},
      {"key Right", Key(77, 0)},
      {"key Up", Key(72, 0)},
      {"key Down", Key(80, 0)},
      {"key Esc", Key(1, 27)},
      {"key Tab", Key(15, 9)},
      {"key Space", Key(57, 32)},
      {"key F1", Key(59, 0)},
      {"key f10", Key(68, 0)},
      {"key a", Key(30, 'a')},
      {"key A", Key(30, 'A')},
      {"key 1", Key(2, '1')},
      {"key !", Key(2, '!')},
      {"key 0", Key(11, '0')},
      {"key =", Key(13, '=')},
      {"key /", Key(53, '/')},
      {"key ~", Key(41, '~')},
      {"key #", Key(4, '#')},
      {"type 12.5", Text(V::kType, "12.5")},
      {"type  two  blanks ", Text(V::kType, " two  blanks ")},
      {"dump text", Verb(V::kDumpText)},
      {"dump CELLS", Verb(V::kDumpCells)},
      {"dump pointer", Verb(V::kDumpPointer)},
      {"dump row 3 3 44", DumpRow(3, 3, 44)},
      {"dump row 25 80 80", DumpRow(25, 80, 80)},
      {"screenshot shots/a b.png  ", Text(V::kScreenshot, "shots/a b.png")},
      {"wait 1", Wait(1)},
      {"wait 1000000000", Wait(1000000000)},
  };
  for (const auto& c : cases) {
    // A new command for each line, so no field can carry over from the line before.
    ScriptCommand command;
    std::string error;
    // A refused line ends the test here, because its fields would mean nothing; the comparisons
    // below go on after a mismatch.
    ASSERT_TRUE(ParseScriptLine(c.line, command, error)) << "'" << c.line << "': " << error;
    EXPECT_EQ(command.verb, c.want.verb) << c.line;
    EXPECT_EQ(command.column, c.want.column) << c.line;
    EXPECT_EQ(command.row, c.want.row) << c.line;
    EXPECT_EQ(command.column2, c.want.column2) << c.line;
    EXPECT_EQ(command.row2, c.want.row2) << c.line;
    EXPECT_EQ(command.button, c.want.button) << c.line;
    EXPECT_EQ(command.scan, c.want.scan) << c.line;
    EXPECT_EQ(command.ch, c.want.ch) << c.line;
    EXPECT_EQ(command.text, c.want.text) << c.line;
    EXPECT_EQ(command.polls, c.want.polls) << c.line;
  }
}

// Numbers must be digits only and in range: a sign, a trailing letter, or twenty nines, which
// exceed 64 bits, are refused with the word quoted as written. In "dump row 3 44 3" each number is
// valid and only their order is wrong. Text is judged byte by byte, so a two-byte UTF-8 letter is
// reported by its first byte, C3h.
TEST(ParseScriptLine, RefusesBadLinesWithTheReason) {
  const struct {
    const char* line;
    const char* reason;  // a part of the message
  } cases[] = {
      {"frob 1 2", "unknown command 'frob'"},
      {"movee 1 1", "unknown command 'movee'"},
      {"move 0 1", "column '0' is not a number from 1 to 80"},
      {"move 81 1", "column '81' is not a number from 1 to 80"},
      {"move 1 26", "row '26' is not a number from 1 to 25"},
      {"move -1 3", "column '-1'"},
      {"move +1 3", "column '+1'"},
      {"move 1x 3", "column '1x'"},
      {"move 99999999999999999999 1", "column '99999999999999999999'"},
      {"move 1", "missing words, as in: move COLUMN ROW"},
      {"move", "missing words"},
      {"move 1 2 3", "too many words"},
      {"click 1 2 3 4 5 6 7 8", "too many words"},
      {"drag 1 1 81 1", "column '81'"},
      {"drag 1 1 2", "missing words"},
      {"press", "missing words"},
      {"press both", "unknown button 'both'"},
      {"release left right", "too many words"},
      {"key", "missing words"},
      {"key Enterr", "unknown key 'Enterr'"},
      {"key F11", "unknown key 'F11'"},
      {"key F0", "unknown key 'F0'"},
      {"key ab", "unknown key 'ab'"},
      {"key \x01", "unknown key"},
      {"key \xE9", "unknown key"},
      {"key a b", "too many words"},
      {"type", "type needs a text"},
      {"type ", "type needs a text"},
      {"type a\tb", "no key types the character 09h"},
      {"type caf\xC3\xA9", "no key types the character C3h"},
      {"dump", "missing words"},
      {"dump screen", "unknown dump 'screen'"},
      {"dump text now", "too many words after dump text"},
      {"dump row 3 3", "dump row needs a row and two columns"},
      {"dump row 26 1 2", "row '26'"},
      {"dump row 3 44 3", "the first column is right of the last"},
      {"screenshot", "screenshot needs a file name"},
      {"screenshot    ", "screenshot needs a file name"},
      {"screenshot a\x1b[2Jb.png", "control character"},
      {"wait", "missing words"},
      {"wait 0", "wait '0' is not a number from 1 to 1000000000"},
      {"wait 1000000001", "wait '1000000001'"},
  };
  for (const auto& c : cases) {
    ScriptCommand command;
    std::string error;
    EXPECT_FALSE(ParseScriptLine(c.line, command, error)) << c.line;
    // A part is enough, so a table row can give just the word and its field where another row
    // already holds the full sentence.
    EXPECT_NE(error.find(c.reason), std::string::npos) << "'" << c.line << "' gave: " << error;
  }
}

// Every printable character is a key of its own (its character) with a scan
// code of the US layout; the pairs of one key share the code.
TEST(KeyFromName, EveryPrintableCharacterHasItsKey) {
  // From ! to ~; the blank is left out because it separates words and has the name Space instead.
  for (int c = 0x21; c < 0x7F; ++c) {
    std::uint8_t scan = 0, ch = 0;
    const std::string name(1, static_cast<char>(c));
    ASSERT_TRUE(KeyFromName(name, scan, ch)) << name;
    EXPECT_EQ(ch, c) << name;
    // The gaps are keys that type no printable character: 14, 15 and 28 are Backspace, Tab and
    // Enter in the table above, 29 and 42 are Ctrl and left Shift.
    EXPECT_TRUE((scan >= 2 && scan <= 13) || (scan >= 16 && scan <= 27) || (scan >= 30 && scan <= 41) ||
                (scan >= 43 && scan <= 53))
        << name << " " << int(scan);
  }
  const struct {
    char a, b;
  } same_key[] = {{'a', 'A'}, {'z', 'Z'}, {'1', '!'}, {'2', '@'}, {'6', '^'}, {'0', ')'}, {'-', '_'}, {'=', '+'},
                  {'[', '{'}, {']', '}'}, {';', ':'}, {'\'', '"'}, {'`', '~'}, {'\\', '|'}, {',', '<'}, {'.', '>'},
                  {'/', '?'}};
  for (const auto& pair : same_key) {
    std::uint8_t scan_a = 0, scan_b = 0, ch = 0;
    ASSERT_TRUE(KeyFromName(std::string(1, pair.a), scan_a, ch));
    ASSERT_TRUE(KeyFromName(std::string(1, pair.b), scan_b, ch));
    EXPECT_EQ(scan_a, scan_b) << pair.a << pair.b;
  }
  // Fixed points that the range check cannot give: q to p must run from 16 to 25, a starts at 30,
  // z at 44. A digit from 1 to 9 has its value plus one, so 9 is 10.
  const struct {
    char c;
    int scan;
  } rows[] = {{'q', 16}, {'p', 25}, {'a', 30}, {'l', 38}, {'z', 44}, {'m', 50}, {'9', 10}};
  for (const auto& key : rows) {
    std::uint8_t scan = 0, ch = 0;
    ASSERT_TRUE(KeyFromName(std::string(1, key.c), scan, ch));
    EXPECT_EQ(scan, key.scan) << key.c;
  }
}

// The parser is total over any bytes: it never reads outside the line.
TEST(ParseScriptLine, SurvivesEveryByteAndLongLines) {
  const std::string words[] = {"move", "key", "type", "dump", "row", "screenshot", "1", "80", "\t", " ", "#"};
  std::string line;
  for (int i = 0; i < 2000; ++i) {
    // 7 and 11 share no factor, so each run of eleven steps uses every word once: move, 80, dump
    // and so on.
    line += words[(i * 7) % 11];
    // Puts each byte value after a word in turn, zero and line ends included, as the line grows to
    // about 8 KB.
    line += static_cast<char>(i % 256);
    ScriptCommand command;
    std::string error;
    // Cuts up to 12 bytes off the front so that lines also start in the middle of a word. The line
    // has at least two bytes per step, so the position never passes its end, where substr would
    // throw.
    ParseScriptLine(line.substr(i % 13), command, error);
    // Views of the first 0 to 4 bytes, from empty to "move", with no terminator at their end: the
    // length alone must stop the parser.
    ParseScriptLine(std::string_view(line.data(), i % 5), command, error);
  }
}

}  // namespace
}  // namespace tabulon::host
