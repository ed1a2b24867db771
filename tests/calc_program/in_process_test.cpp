// The calculator run in this process through the run time, with a test
// host whose steps look into the emulated PC between inputs: what a script
// cannot see (the font, a cell poked into video memory, the console state).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>

#include "calc/program/calculator.h"
#include "platform/input.h"
#include "platform/runtime.h"
#include "platform/video.h"
#include "tests/calc_program/program_reset.h"
#include "tests/calc_program/step_pump.h"
#include "toolkit/toolkit.h"

namespace tabulon::testing {
namespace {

void Post(platform::InputEvent::Kind kind, int column = 1, int row = 1) {
  platform::InputEvent event;
  event.kind = kind;
  event.x = static_cast<std::uint16_t>((column - 1) * 8);
  event.y = static_cast<std::uint16_t>((row - 1) * 8);
  platform::PostInput(event);
}
void MoveTo(int column, int row) { Post(platform::InputEvent::Kind::kMove, column, row); }
void Click() {
  Post(platform::InputEvent::Kind::kPress);
  Post(platform::InputEvent::Kind::kRelease);
}

class InProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tabulon-inproc-XXXXXX";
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
  int Run() { return platform::RunProgram(RunCalculator); }

  std::filesystem::path dir_, home_;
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
  EXPECT_FALSE(std::filesystem::exists(dir_ / "DISPLAY.SWP"));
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

}  // namespace
}  // namespace tabulon::testing
