// The terminal host end to end under a storm of bad terminal input: random
// bytes, mouse reports with any button code and coordinates far outside
// the screen, legacy reports with random bytes, escape sequences broken
// off, overlong ones, and resizes to any size (smaller than the screen
// too), for both programs. The program keeps running (or ends by its own
// off key or menu, which random clicks can reach); at the end it stops
// through its normal end, the terminal's modes restored and DISPLAY.SWP
// removed. Under the sanitizers, any memory fault on the way is a report.
#include <signal.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/reliability/pty_run.h"
#include "tests/reliability/run_program.h"
#include "tests/support/scratch_dir.h"
#include "tests/reliability/session.h"

namespace tabulon::reliability {
namespace {

// Ctrl-C (03h) is no garbage: it is the terminal host's key to leave. Nor
// is Ctrl-\ (1Ch): once a program that ended by its own off key has given
// the terminal its modes back, the terminal turns it into SIGQUIT. Both are
// sent as 04h instead.
char NoSignalKey(int byte) { return static_cast<char>(byte == 0x03 || byte == 0x1C ? 0x04 : byte); }

std::string Garbage(Random& random) {
  std::string bytes;
  switch (random.Below(8)) {
    case 0:
    case 1:
      for (int n = 1 + random.Below(64); n > 0; --n) bytes += NoSignalKey(random.Below(256));
      break;
    case 2:
    case 3:
      bytes = Sgr(random.Below(300), random.Below(12000), random.Below(12000), random.Below(2) == 1);
      break;
    case 4:
      bytes = "\x1b[M";
      for (int n = 0; n < 3; ++n) bytes += NoSignalKey(random.Below(256));
      break;
    case 5:
      bytes = std::string("\x1b[<") + std::to_string(random.Below(100)) + ";" + std::string(random.Below(80), '9');
      break;
    case 6: bytes = "\x1b[" + std::string(random.Below(200), ';') + "~"; break;
    default: bytes = std::string(1, "\x1b\x04\x7f\r\t\x1aO["[random.Below(8)]); break;
  }
  return bytes;
}

TEST(TerminalGarbage, BadInputAndResizesNeverBreakTheProgramOrTheTerminal) {
  struct {
    const char* program;
    const char* ready;
  } const programs[] = {{"tabulon", "0."}, {"tabulon-gallery", "Ada"}};
  for (const auto& p : programs) {
    SCOPED_TRACE(p.program);
    support::ScratchDir dir;
    PtyRun run(BuiltProgram(p.program), dir.path(), 100, 30);
    ASSERT_TRUE(run.WaitFor(p.ready));
    Random random{7};
    for (int i = 0; i < 1500 && run.Running(); ++i) {
      if (random.Below(40) == 0) run.Resize(1 + random.Below(200), 1 + random.Below(60));
      if (!run.SendRaw(Garbage(random))) break;
    }
    run.WaitQuiet(300);  // all of it read and handled
    const bool ended_itself = !run.Running();
    if (ended_itself) {
      EXPECT_EQ(run.status(), 0) << "an end of its own is a normal end";
    } else {
      // Typed keys the storm held may still be worked as clicks, and one can
      // reach the off key or the menu's "Shut Program" before the signal.
      run.Resize(100, 30);
      const int status = run.SignalAndWait(SIGTERM);
      EXPECT_TRUE(status == 128 + SIGTERM || status == 0) << "a normal end, by the signal or its own: " << status;
    }
    EXPECT_TRUE(run.ModesRestored());
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir.path() / "DISPLAY.SWP")));
  }
}

}  // namespace
}  // namespace tabulon::reliability
