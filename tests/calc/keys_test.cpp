/*
 * Checks the calculator's key table from three sides: lookup by token and by code, the screen area
 * each button covers, and the effect of pressing digit keys. The table tests walk kKeys itself, so
 * an added or moved key is checked too. Only the digit test runs the engine, whose output lands in
 * the fake fields.
 */
#include <gtest/gtest.h>

#include "calc/engine.h"
#include "tests/calc/fake_fields.h"

namespace tabulon {
namespace {

TEST(KeyCodeFromToken, NamesEveryKeyIgnoringCase) {
  const struct {
    const char* token;
    std::uint8_t code;
  } cases[] = {
      {"7", 9},    {"4", 10},   {"1", 11},  {"0", 12},    {"8", 13},   {"5", 14},   {"2", 15},
      {".", 16},   {"9", 17},   {"6", 18},  {"3", 19},    {"=", 20},   {"/", 21},   {"x", 22},
      {"X", 22},   {"*", 22},   {"-", 23},  {"+", 24},    {"C", 1},    {"c", 1},    {"CE", 2},
      {"cE", 2},   {"BS", 3},   {"bs", 3},  {"OFF", 4},   {"Off", 4},  {"M+", 5},   {"m+", 5},
      {"M-", 6},   {"MR", 7},   {"mr", 7},  {"MC", 8},    {"SQRT", 25}, {"sqrt", 25}, {"%", 26},
      {"1/x", 27}, {"1/X", 27}, {"SQR", 28}, {"Sqr", 28},
      {"", 0},     {"10", 0},   {"SQ", 0},  {"SQRTX", 0}, {" C", 0},   {"C ", 0},   {"M", 0},
      {"xx", 0},   {"\xF6", 0}, {"1/", 0},  {"+-", 0},
  };
  // Code 0 means that no key matched; blanks around a token and partial names such as "SQ" are not
  // accepted.
  for (const auto& c : cases) EXPECT_EQ(KeyCodeFromToken(c.token), c.code) << "'" << c.token << "'";
}

TEST(KeyTable, EveryTokenNamesItsOwnKey) {
  for (const KeyRecord& key : kKeys) {
    EXPECT_EQ(KeyCodeFromToken(key.token), key.code) << key.token;
    // An empty alias must be skipped, because an empty token yields 0 and not the key's code.
    if (!key.alias.empty()) {
      EXPECT_EQ(KeyCodeFromToken(key.alias), key.code) << key.alias;
    }
    // Comparing addresses also demands unique codes: one lookup cannot return two different
    // records.
    EXPECT_EQ(FindKey(key.code), &key);
  }
  for (int code : {0, 29, 30, 255}) EXPECT_EQ(FindKey(static_cast<std::uint8_t>(code)), nullptr) << code;
}

// A button is its label plus four cells wide and three rows high; the keys
// lie in the window's keypad area (columns 3-44, rows 5-16) without overlap.
TEST(KeyTable, ButtonsTileTheKeypadWithoutOverlap) {
  struct Box {
    int left, right, top, bottom;
  };
  // Edges are inclusive, so a one-character label at column 3 covers columns 3 to 6, five cells
  // wide minus one for the edge.
  auto box = [](const KeyRecord& k) {
    return Box{k.column, k.column + int(k.label.size()) + 3, k.row, k.row + 2};
  };
  for (const KeyRecord& a : kKeys) {
    const Box ba = box(a);
    EXPECT_GE(ba.left, 3) << int(a.code);
    EXPECT_LE(ba.right, 44) << int(a.code);
    EXPECT_GE(ba.top, 5) << int(a.code);
    EXPECT_LE(ba.bottom, 16) << int(a.code);
    for (const KeyRecord& b : kKeys) {
      if (&a == &b) continue;
      const Box bb = box(b);
      // With inclusive edges, boxes ending at 6 and starting at 7 are apart, while sharing column
      // 6 counts as overlap if their rows meet too.
      const bool apart = ba.right < bb.left || bb.right < ba.left || ba.bottom < bb.top || bb.bottom < ba.top;
      EXPECT_TRUE(apart) << int(a.code) << " overlaps " << int(b.code);
    }
  }
}

TEST(KeyTable, DigitKeysAppendTheirLabel) {
  int digits = 0;
  for (const KeyRecord& key : kKeys) {
    if (key.action != KeyAction::kDigit) continue;
    ++digits;
    ClearFakeFields();
    // Digits append to the entry, so it must start empty for each key to leave just its own label.
    ResetEngineState();
    PressKey(key.code);
    EXPECT_EQ(Registers().Entry.View(), key.label);
    EXPECT_EQ(key.label, key.token);
  }
  // Keeps the loop from passing without having tested all ten digits.
  EXPECT_EQ(digits, 10);
}

}  // namespace
}  // namespace tabulon
