// The calculator's keyboard map: which key each PC key stands for, where
// that key is while the window moves, and the display's number as text.
#include "calc/program/key_map.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "calc/engine.h"
#include "calc/program/calculator.h"
#include "platform/input.h"
#include "platform/runtime.h"
#include "tests/calc_program/program_reset.h"
#include "tests/calc_program/step_pump.h"
#include "toolkit/toolkit.h"

namespace tabulon::testing {
namespace {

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
      {16, 0x11, "M-"},    {19, 0x12, "MR"}, {38, 0x0C, "MC"},
      // Without a meaning.
      {16, 'Q', nullptr},  {30, 'a', nullptr}, {45, 'X', nullptr}, {46, 0x03, nullptr}, {59, 0, nullptr},
      {82, 0, nullptr},    {57, ' ', nullptr}, {0, 0xE4, nullptr}, {0, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.scan) + "/" + std::to_string(c.ch));
    EXPECT_EQ(CalculatorKeyFor(c.scan, c.ch), c.key ? KeyCodeFromToken(c.key) : 0);
  }
}

void Post(platform::InputEvent::Kind kind, int column = 1, int row = 1) {
  platform::InputEvent event;
  event.kind = kind;
  event.x = static_cast<std::uint16_t>((column - 1) * 8);
  event.y = static_cast<std::uint16_t>((row - 1) * 8);
  platform::PostInput(event);
}

// A click at the centre of the key a PC key stands for, as a host works it.
void ClickKeyFor(std::uint8_t scan, std::uint8_t ch) {
  int column = 0, row = 0;
  ASSERT_TRUE(CalculatorKeyCentre(scan, ch, column, row)) << int(ch);
  Post(platform::InputEvent::Kind::kMove, column, row);
  Post(platform::InputEvent::Kind::kPress);
  Post(platform::InputEvent::Kind::kRelease);
}

class KeyMapInProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tabulon-keymap-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    home_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    ForgetProgramState();
    Steps().clear();
    platform::SetInputPump(StepPump);
  }
  void TearDown() override {
    platform::SetInputPump(nullptr);
    std::filesystem::current_path(home_);
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_, home_;
};

// Keys found where the window is now: before and after a drag, every
// centre lands on its own button, and the display's number reads back.
TEST_F(KeyMapInProcess, KeysAreFoundWhereTheWindowIsNow) {
  int column = 0, row = 0;
  EXPECT_FALSE(KeyCentreNow(9, column, row)) << "nothing built yet";
  EXPECT_EQ(DisplayNumberText(), "");
  int before_column = 0, before_row = 0;
  Steps().push_back([&] {
    ASSERT_TRUE(KeyCentreNow(9, before_column, before_row));
    EXPECT_FALSE(KeyCentreNow(29, column, row));
    EXPECT_FALSE(KeyCentreNow(0, column, row));
    EXPECT_EQ(DisplayNumberText(), "0.");
    // The title row dragged 10 columns right and 4 rows down.
    Post(platform::InputEvent::Kind::kMove, 5, 1);
    Post(platform::InputEvent::Kind::kPress);
    Post(platform::InputEvent::Kind::kMove, 15, 5);
    Post(platform::InputEvent::Kind::kRelease);
  });
  Steps().push_back([&] {
    ASSERT_TRUE(KeyCentreNow(9, column, row));
    EXPECT_EQ(column, before_column + 10);
    EXPECT_EQ(row, before_row + 4);
    for (const char* keys : {"0", "-", "1", "2", ",", "5"}) ClickKeyFor(0, static_cast<std::uint8_t>(keys[0]));
    ClickKeyFor(28, 0x0D);
  });
  std::string shown;
  Steps().push_back([&] {
    shown = DisplayNumberText();
    for (std::uint8_t code = 1; code <= kKeyCount; ++code) {
      ASSERT_TRUE(KeyCentreNow(code, column, row));
      Post(platform::InputEvent::Kind::kMove, column, row);
    }
  });
  Steps().push_back([&] { EXPECT_EQ(ButtonChoice() & 0x7F, 28) << "the last centre is on the last key"; });
  EXPECT_EQ(platform::RunProgram(RunCalculator), 0);
  EXPECT_EQ(shown, "-12.5");
  EXPECT_FALSE(KeyCentreNow(9, column, row)) << "the keypad freed at the end";
}

}  // namespace
}  // namespace tabulon::testing
