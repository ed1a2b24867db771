// The calculator run in this process through the run time, with a test
// host whose steps look into the emulated PC between inputs: what a script
// cannot see (the font, a cell poked into video memory, the console state).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>

#include "calc/engine.h"
#include "calc/program/calculator.h"
#include "calc/program/key_map.h"
#include "calc/program/key_script.h"
#include "console/text_screen.h"
#include "console/video_setup.h"
#include "platform/input.h"
#include "platform/runtime.h"
#include "platform/video.h"
#include "tests/calc_program/step_pump.h"
#include "tests/support/scratch_dir.h"
#include "toolkit/toolkit.h"

namespace tabulon::testing {
namespace {

void MoveTo(int column, int row) { platform::PostPointerAt(column, row); }
void Click() {
  platform::PostButtonDown(platform::MouseButton::kLeft);
  platform::PostButtonUp(platform::MouseButton::kLeft);
}

class InProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgram();
    Steps().clear();
    platform::SetInputPump(StepPump);
  }
  void TearDown() override { platform::SetInputPump(nullptr); }
  int Run() { return platform::RunProgram(RunCalculator); }

  support::ScratchDir dir_;  // current while the test runs: the program's DISPLAY.SWP goes there
};

TEST_F(InProcess, BuildLoadsTheTwoGlyphsAndSwitchesCtrlBreakOff) {
  bool checked = false;
  Steps().push_back([&] {
    const platform::VideoState& video = platform::Video();
    for (int row = 0; row < platform::kGlyphRows; ++row) {
      EXPECT_EQ(video.font[0xFD][row], CalculatorGlyphs[row]) << row;
      EXPECT_EQ(video.font[0xFE][row], CalculatorGlyphs[16 + row]) << row;
      EXPECT_EQ(video.font[0xFC][row], platform::StandardFont()[0xFC][row]) << row;
      EXPECT_EQ(video.font[0xFB][row], kToolkitGlyphs[16 + row]) << row;
    }
    EXPECT_FALSE(Console().CtrlBreakCheck);
    EXPECT_EQ(Calculator().GlyphRegisters.DX, 0xFD);
    checked = true;
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(checked);
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "DISPLAY.SWP"));
}

// Kept as designed: a click on the key the highlight already made hot does
// not redraw, but the loop then clears ButtonChoice, so the next pass's
// highlight finds "another" button and redraws the whole keypad, once.
TEST_F(InProcess, HoverHighlightAfterAClickRedrawsAllButtonsOnce) {
  constexpr int kMarkColumn = 24, kMarkRow = 5;  // a cell of key 8's block
  const std::uint16_t mark = 0x1E5A;
  auto poke = [&] { StoreCell(kMarkColumn, kMarkRow, mark); };
  std::uint16_t after_click = 0, after_more_passes = 0;
  Steps().push_back([] { MoveTo(20, 6); });  // key 7 turns hot by hovering
  Steps().push_back([&] {
    EXPECT_EQ(ButtonChoice(), 9 + kHoverFlag);
    poke();
    Click();
  });
  Steps().push_back([&] {
    after_click = LoadCell(kMarkColumn, kMarkRow);
    poke();
    MoveTo(21, 6);  // still on key 7: passes go on, nothing changes hands
  });
  Steps().push_back([&] { after_more_passes = LoadCell(kMarkColumn, kMarkRow); });
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(after_click, 0x3720);
  EXPECT_EQ(after_more_passes, mark);
}

// Which calculator key each PC key of the keyboard map stands for.
TEST(KeyMapTest, EachKeyStandsForItsCalculatorKey) {
  struct Case {
    std::uint8_t scan, ch;
    const char* key;  // --keys token; nullptr: no meaning
  };
  const Case cases[] = {
      {11, '0', "0"},      {2, '1', "1"},    {10, '9', "9"},     {83, '.', "."},   {51, ',', "."},
      {13, '+', "+"},      {12, '-', "-"},   {9, '*', "x"},      {45, 'x', "x"},   {53, '/', "/"},
      {13, '=', "="},      {28, 0x0D, "="},  {14, 0x08, "BS"},   {1, 0x1B, "C"},   {83, 0, "CE"},
      {3, '@', "SQRT"},    {16, 'q', "SQR"}, {19, 'r', "1/x"},   {6, '%', "%"},    {25, 0x10, "M+"},
      {16, 0x11, "M-"},    {19, 0x12, "MR"}, {38, 0x0C, "MC"},  {45, 'X', "x"},   {25, 'p', "M+"},
      {50, 'm', "M-"},     {34, 'g', "MR"},  {38, 'l', "MC"},  {36, 0x0A, "="},  {28, 0x0A, "="},
      // Without a meaning.
      {16, 'Q', nullptr},  {30, 'a', nullptr}, {25, 'P', nullptr}, {46, 0x03, nullptr}, {59, 0, nullptr},
      {82, 0, nullptr},    {57, ' ', nullptr}, {0, 0xE4, nullptr}, {0, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.scan) + "/" + std::to_string(c.ch));
    EXPECT_EQ(CalculatorKeyFor(c.scan, c.ch), c.key ? KeyCodeFromToken(c.key) : 0);
    EXPECT_EQ(KeyHasMeaning(c.scan, c.ch), c.key != nullptr);
  }
}

// The spoken keys: 28 names, none twice.
TEST(KeyMapTest, SpokenKeysNameEachKeyOnce) {
  std::set<std::string> names;
  const char* spoken = nullptr;
  const char* keys = nullptr;
  int index = 0;
  for (; SpokenKeyName(index, spoken, keys); ++index) {
    EXPECT_TRUE(names.insert(spoken).second) << spoken;
    EXPECT_NE(*spoken, '\0');
  }
  EXPECT_EQ(index, 28);
  EXPECT_FALSE(SpokenKeyName(-1, spoken, keys));
  ASSERT_TRUE(SpokenKeyName(1, spoken, keys));
  EXPECT_STREQ(spoken, "memory plus");
  EXPECT_STREQ(keys, "Ctrl+P or p");
}

// Keys of the keyboard map found where the window is now: before and after
// a drag every centre lands on its own button, and the display's number
// reads back as text.
TEST_F(InProcess, KeyMapFindsKeysWhereTheWindowIsNow) {
  int column = 0, row = 0;
  EXPECT_FALSE(KeyCentreNow(9, column, row)) << "nothing built yet";
  EXPECT_EQ(DisplayNumberText(), "");
  auto click_key_for = [&](std::uint8_t scan, std::uint8_t ch) {
    ASSERT_TRUE(CalculatorKeyCentre(scan, ch, column, row)) << int(ch);
    MoveTo(column, row);
    Click();
  };
  int before_column = 0, before_row = 0;
  Steps().push_back([&] {
    ASSERT_TRUE(KeyCentreNow(9, before_column, before_row));
    EXPECT_FALSE(KeyCentreNow(29, column, row));
    EXPECT_FALSE(KeyCentreNow(0, column, row));
    EXPECT_EQ(DisplayNumberText(), "0.");
    // The title row dragged 10 columns right and 4 rows down.
    MoveTo(5, 1);
    platform::PostButtonDown(platform::MouseButton::kLeft);
    MoveTo(15, 5);
    platform::PostButtonUp(platform::MouseButton::kLeft);
  });
  Steps().push_back([&] {
    ASSERT_TRUE(KeyCentreNow(9, column, row));
    EXPECT_EQ(column, before_column + 10);
    EXPECT_EQ(row, before_row + 4);
    for (char key : std::string("0-12,5")) click_key_for(0, static_cast<std::uint8_t>(key));
    click_key_for(28, 0x0D);
  });
  std::string shown;
  Steps().push_back([&] {
    shown = DisplayNumberText();
    for (std::uint8_t code = 1; code <= kKeyCount; ++code) {
      ASSERT_TRUE(KeyCentreNow(code, column, row));
      MoveTo(column, row);
    }
  });
  Steps().push_back([&] { EXPECT_EQ(ButtonChoice() & 0x7F, 28) << "the last centre is on the last key"; });
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(shown, "-12.5");
  EXPECT_FALSE(KeyCentreNow(9, column, row)) << "the keypad freed at the end";
}

// A script's click on a key (KeyClickCell, at the key's table place) and a
// typed key's click (KeyCentreNow, where the button is) aim at the same cell
// of the built keypad.
TEST_F(InProcess, ScriptAndTypedKeysClickEachKeyOnTheSameCell) {
  Steps().push_back([] {
    for (std::uint8_t code = 1; code <= kKeyCount; ++code) {
      int column = 0, row = 0, now_column = 0, now_row = 0;
      KeyClickCell(code, column, row);
      ASSERT_TRUE(KeyCentreNow(code, now_column, now_row)) << int(code);
      EXPECT_EQ(std::make_pair(column, row), std::make_pair(now_column, now_row)) << "key " << int(code);
    }
  });
  EXPECT_EQ(Run(), 0);
}

// Each spoken key works its own button (28 different centres, each the
// centre of the key its keyboard keys work), and the spoken display tells
// the error and memory states.
TEST_F(InProcess, SpokenKeysWorkTheirButtonsAndTheDisplayIsSpokenWithItsState) {
  struct Case {
    int index;
    std::uint8_t scan, ch;  // a keyboard key the key help names for it
  };
  const Case cases[] = {{0, 1, 0x1B}, {1, 25, 'p'}, {6, 3, '@'}, {12, 45, 'X'}, {15, 19, 0x12}, {22, 38, 'l'},
                        {25, 28, 0x0D}, {19, 12, '-'}};
  std::vector<std::string> spoken;
  auto press = [](int index) {
    int column = 0, row = 0;
    ASSERT_TRUE(SpokenKeyCentre(index, column, row)) << index;
    MoveTo(column, row);
    Click();
  };
  Steps().push_back([&] {
    std::set<std::pair<int, int>> centres;
    int column = 0, row = 0;
    for (int index = 0; SpokenKeyCentre(index, column, row); ++index) centres.insert({column, row});
    EXPECT_EQ(centres.size(), 28u);
    for (const Case& c : cases) {
      int key_column = 0, key_row = 0;
      ASSERT_TRUE(SpokenKeyCentre(c.index, column, row));
      ASSERT_TRUE(CalculatorKeyCentre(c.scan, c.ch, key_column, key_row));
      EXPECT_EQ(std::make_pair(column, row), std::make_pair(key_column, key_row)) << c.index;
    }
    for (int index : {16, 5, 23, 25}) press(index);  // 1 / 0 =
  });
  Steps().push_back([&] {
    spoken.push_back(SpokenDisplayText());
    for (int index : {0, 11, 1}) press(index);  // C 6 M+
  });
  Steps().push_back([&] { spoken.push_back(SpokenDisplayText()); });
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(spoken, (std::vector<std::string>{"1. Error, C clears it", "6. Memory"}));
}

}  // namespace
}  // namespace tabulon::testing
