// SIGTERM and SIGHUP in the middle of every operation that keeps control:
// a window drag, the open program menu, a shown hover tip, the information
// box (the calculator) and an input line's edit (the gallery), through the
// terminal host under a pseudo-terminal of 80 x 25. Each ends through the
// program's normal end: status 128 + the signal, DISPLAY.SWP removed, the
// terminal's modes exactly as before and its screen modes reset.
#include <signal.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/reliability/pty_run.h"
#include "tests/reliability/run_program.h"
#include "tests/reliability/scratch_dir.h"

namespace tabulon::reliability {
namespace {

struct Operation {
  const char* name;
  const char* program;
  const char* ready;  // on the screen once the program is built
  void (*enter)(PtyRun&);
};

// The calculator's program menu opens below and right of the pointer; the
// information is its fourth row.
const Operation kOperations[] = {
    {"drag", "tabulon", "0.",
     [](PtyRun& run) {
       run.Send(Sgr(0, 20, 1) + Sgr(32, 30, 3));
       ASSERT_TRUE(run.WaitFor("Tabulon")) << "the window follows the pointer";
     }},
    {"menu", "tabulon", "0.",
     [](PtyRun& run) {
       run.Send(Sgr(2, 50, 10) + Sgr(2, 50, 10, true));
       ASSERT_TRUE(run.WaitFor("Shut Program"));
     }},
    {"tip", "tabulon", "0.",
     [](PtyRun& run) {
       run.Send(Sgr(35, 6, 19));
       ASSERT_TRUE(run.WaitFor("Switch between vivid"));
     }},
    {"information box", "tabulon", "0.",
     [](PtyRun& run) {
       run.Send(Sgr(2, 50, 10) + Sgr(2, 50, 10, true));
       ASSERT_TRUE(run.WaitFor("Shut Program"));
       run.Send(Sgr(0, 55, 15) + Sgr(0, 55, 15, true));
       ASSERT_TRUE(run.WaitFor("Version 1."));
     }},
    {"input line", "tabulon-gallery", "Ada",
     [](PtyRun& run) {
       run.Send(Sgr(0, 12, 16) + Sgr(0, 12, 16, true));
       ASSERT_TRUE(run.WaitFor("\x1b[?25h")) << "the edit shows its cursor";
       run.Send("Zq");
       ASSERT_TRUE(run.WaitFor("q"));
     }},
};

TEST(EndingSignals, InTheMiddleOfEveryBlockingOperationEndThroughTheNormalEnd) {
  for (const Operation& operation : kOperations) {
    for (const int number : {SIGTERM, SIGHUP}) {
      SCOPED_TRACE(std::string(operation.name) + ", signal " + std::to_string(number));
      ScratchDir dir;
      PtyRun run(BuiltProgram(operation.program), dir.path());
      ASSERT_TRUE(run.WaitFor(operation.ready)) << run.output().substr(0, 200);
      ASSERT_TRUE(std::filesystem::exists(dir.path() / "DISPLAY.SWP"));
      operation.enter(run);
      EXPECT_EQ(run.SignalAndWait(number), 128 + number);
      EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir.path() / "DISPLAY.SWP")));
      EXPECT_TRUE(run.ModesRestored());
      const std::string& out = run.output();
      const std::size_t teardown = out.rfind("\x1b[?1000l");
      EXPECT_NE(teardown, std::string::npos) << "mouse reporting off";
      EXPECT_NE(out.find("\x1b[?25h", teardown), std::string::npos) << "cursor shown";
      EXPECT_NE(out.find("\x1b[?1049l", teardown), std::string::npos) << "alternate screen left";
    }
  }
}

}  // namespace
}  // namespace tabulon::reliability
