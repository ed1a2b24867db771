// The main loop's button tests, in this process: only the left button alone
// clicks and only the right button alone opens the program menu; any other
// button byte (both together, the middle button with or without the others)
// runs neither path, during the hold or at its release.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>

#include "calc/program/calculator.h"
#include "console/text_screen.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/mouse.h"
#include "platform/runtime.h"
#include "tests/calc_program/step_pump.h"
#include "tests/support/scratch_dir.h"
#include "toolkit/startup.h"

namespace tabulon::testing {
namespace {

void MoveTo(int column, int row) { platform::PostPointerAt(column, row); }

// The indicator's two cells and the display's forty on row 3.
std::string DisplayRow() {
  std::string text;
  for (int column = 3; column <= 44; ++column) text += static_cast<char>(LoadCell(column, 3) & 0xFF);
  return text;
}

class MainLoopButtons : public ::testing::Test {
 protected:
  void SetUp() override {
    FreshProgram();
  }
  void TearDown() override { platform::SetInputPump(nullptr); }

  // The machine reset drops the host's pump: it is put back for every run.
  static void FreshProgram() {
    ResetProgram();
    Steps().clear();
    platform::SetInputPump(StepPump);
  }

  support::ScratchDir dir_;  // current while the test runs: the program's DISPLAY.SWP goes there
};

// The pointer rests on key 7 while the buttons are held and let go. The
// buttons are set directly, as no script event holds two at once; a move to
// the same cell after each change makes the next step wait until the loop
// has polled that state many times.
TEST_F(MainLoopButtons, NoOtherButtonByteClicksOrOpensTheMenu) {
  constexpr std::uint8_t kStates[] = {3, 4, 5, 6, 7};  // both; middle; middle with left, right, both
  for (const std::uint8_t held : kStates) {
    SCOPED_TRACE(int(held));
    FreshProgram();
    std::uint8_t before[platform::kTextPageBytes] = {};
    bool screen_kept = false;
    std::string display_after;
    Steps().push_back([] { MoveTo(20, 6); });
    Steps().push_back([&] {
      std::memcpy(before, platform::ColorTextPage(), sizeof before);
      platform::SetMouseButtons(held, true);
      MoveTo(20, 6);  // held over the polls of this event
    });
    Steps().push_back([&] {
      screen_kept = std::memcmp(before, platform::ColorTextPage(), sizeof before) == 0;
      platform::SetMouseButtons(held, false);
      MoveTo(20, 6);
    });
    Steps().push_back([&] { display_after = DisplayRow(); });
    EXPECT_EQ(platform::RunProgram(RunCalculator), 0);
    EXPECT_TRUE(screen_kept) << "no menu while the buttons are held";
    EXPECT_EQ(display_after, std::string(40, ' ') + "0.") << "no key at the release";
  }
}

}  // namespace
}  // namespace tabulon::testing
