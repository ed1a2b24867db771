// The endings of a run through the real executables. SIGTERM and SIGHUP in
// the middle of every operation that keeps control: a window drag, the open
// program menu, a shown hover tip, the information box (the calculator) and
// an input line's edit (the gallery), through the terminal host under a
// pseudo-terminal of 80 x 25. Every ending signal in every host, at any
// moment of the start-up too, and in a terminal that has stopped reading.
// Each ends through the program's normal end: status 128 + the signal,
// DISPLAY.SWP removed, the terminal's modes exactly as before and its screen
// modes reset. And a terminal that is slow to read, or stopped and continued
// from outside, is waited for and taken back.
#include <fcntl.h>
#include <signal.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/reliability/pty_run.h"
#include "tests/reliability/run_program.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/xvfb.h"

namespace tabulon::reliability {
namespace {

using support::UseDisplay;
using support::Xvfb;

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
      support::ScratchDir dir;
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

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool SwapFileLeft(const support::ScratchDir& dir) { return fs::exists(fs::symlink_status(dir.path() / "DISPLAY.SWP")); }

// The terminal's screen modes reset in what the program wrote last.
void ExpectTeardown(const PtyRun& run) {
  const std::string& out = run.output();
  const std::size_t teardown = out.rfind("\x1b[?1000l");
  EXPECT_NE(teardown, std::string::npos) << "mouse reporting off";
  EXPECT_NE(out.find("\x1b[?1049l", teardown), std::string::npos) << "alternate screen left";
}

std::string x_display;  // for the window runs' children
void UseXDisplay() { UseDisplay(x_display); }

TEST(EndingSignals, EverySignalThatWouldEndTheProcessEndsEveryHostThroughTheNormalEnd) {
  const int kSignals[] = {SIGINT,  SIGQUIT, SIGTERM, SIGHUP, SIGUSR1,   SIGUSR2,       SIGALRM,      SIGVTALRM,
                          SIGPROF, SIGXCPU, SIGIO,   SIGPWR, SIGSTKFLT, SIGRTMIN,      SIGRTMIN + 7, SIGRTMAX};
  Xvfb server;
  x_display = server.display();
  for (const int number : kSignals) {
    SCOPED_TRACE(strsignal(number));
    {
      SCOPED_TRACE("headless");
      support::ScratchDir dir;
      PipedRun run(dir.path(), BuiltProgram("tabulon"));
      ASSERT_TRUE(run.WaitForFile(dir.path() / "DISPLAY.SWP"));
      EXPECT_EQ(run.SignalAndWait(number), 128 + number);
      EXPECT_FALSE(SwapFileLeft(dir));
    }
    {
      SCOPED_TRACE("terminal");
      support::ScratchDir dir;
      PtyRun run(BuiltProgram("tabulon"), dir.path());
      ASSERT_TRUE(run.WaitFor("0."));
      EXPECT_EQ(run.SignalAndWait(number), 128 + number);
      EXPECT_FALSE(SwapFileLeft(dir));
      EXPECT_TRUE(run.ModesRestored());
      ExpectTeardown(run);
    }
    if (x_display.empty()) continue;  // no Xvfb: the window is tested elsewhere
    {
      SCOPED_TRACE("window");
      support::ScratchDir dir;
      PipedRun run(dir.path(), BuiltProgram("tabulon"), UseXDisplay, {"--window"});
      ASSERT_TRUE(run.WaitForFile(dir.path() / "DISPLAY.SWP"));
      EXPECT_EQ(run.SignalAndWait(number), 128 + number);
      EXPECT_FALSE(SwapFileLeft(dir));
    }
  }
}

// A bad system call and a trap are crashes: they kill the process as they
// would (its normal end cannot run after them), but the terminal is
// restored first, as after a fault of the program.
TEST(EndingSignals, CrashSignalsRestoreTheTerminalAndKill) {
  for (const int number : {SIGSYS, SIGTRAP}) {
    SCOPED_TRACE(strsignal(number));
    support::ScratchDir dir;
    PtyRun run(BuiltProgram("tabulon"), dir.path());
    ASSERT_TRUE(run.WaitFor("0."));
    EXPECT_EQ(run.SignalAndWait(number), 128 + number);
    EXPECT_TRUE(run.ModesRestored());
    ExpectTeardown(run);
  }
}

// A signal at any moment of the start-up, from before the handlers are in
// place to the first wait for input: the run always ends (the default
// action, or the normal end), never keeps running with the request lost,
// and leaves no DISPLAY.SWP and no raw terminal.
TEST(EndingSignals, NoSignalDuringTheStartUpIsLost) {
  std::mt19937 random(14);
  std::uniform_int_distribution<int> delay_us(0, 30000);
  for (int attempt = 0; attempt < 40; ++attempt) {
    SCOPED_TRACE(attempt);
    const auto delay = std::chrono::microseconds(delay_us(random));
    {
      support::ScratchDir dir;
      PipedRun run(dir.path(), BuiltProgram("tabulon"));
      std::this_thread::sleep_for(delay);
      EXPECT_EQ(run.SignalAndWait(SIGTERM), 128 + SIGTERM) << "headless";
      EXPECT_FALSE(SwapFileLeft(dir));
    }
    {
      support::ScratchDir dir;
      PtyRun run(BuiltProgram("tabulon"), dir.path());
      std::this_thread::sleep_for(delay);
      EXPECT_EQ(run.SignalAndWait(SIGHUP), 128 + SIGHUP) << "terminal";
      EXPECT_FALSE(SwapFileLeft(dir));
      EXPECT_TRUE(run.ModesRestored());
    }
  }
}

// Resizes make the program repaint the whole screen each time, far more
// than the terminal holds while nobody reads it.
void BackUpTheTerminal(PtyRun& run) {
  for (int i = 0; i < 40; ++i) {
    run.Resize(i % 2 ? 80 : 90, i % 2 ? 25 : 30);
    std::this_thread::sleep_for(5ms);
  }
  // Until the program has stopped writing: the terminal is full.
  int unread = -1;
  for (int tries = 0; tries < 100 && unread != run.Unread(); ++tries) {
    unread = run.Unread();
    std::this_thread::sleep_for(50ms);
  }
}

TEST(EndingSignals, ATerminalThatHasStoppedReadingStillEndsOnTheSignal) {
  for (const int number : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(number));
    support::ScratchDir dir;
    PtyRun run(BuiltProgram("tabulon"), dir.path());
    ASSERT_TRUE(run.WaitFor("0."));
    BackUpTheTerminal(run);
    EXPECT_EQ(run.SignalAndWait(number, /*read=*/false), 128 + number);
    EXPECT_FALSE(SwapFileLeft(dir));
    EXPECT_TRUE(run.ModesRestored());
  }
}

// A terminal whose open file is non-blocking (as another program may leave
// it) and backs up: the program waits for it to drain and carries on.
TEST(EndingSignals, ANonBlockingTerminalThatBacksUpIsWaitedFor) {
  support::ScratchDir dir;
  PtyRun run(BuiltProgram("tabulon"), dir.path(), 80, 25,
             [] { ::fcntl(STDOUT_FILENO, F_SETFL, ::fcntl(STDOUT_FILENO, F_GETFL) | O_NONBLOCK); });
  ASSERT_TRUE(run.WaitFor("0."));
  BackUpTheTerminal(run);
  run.WaitQuiet(200);
  run.Send(Sgr(2, 50, 10) + Sgr(2, 50, 10, true));
  EXPECT_TRUE(run.WaitFor("Shut Program")) << "the program draws and reads again";
  EXPECT_EQ(run.SignalAndWait(SIGTERM), 128 + SIGTERM);
  EXPECT_FALSE(SwapFileLeft(dir));
  EXPECT_TRUE(run.ModesRestored());
}

// Stopped from outside (SIGSTOP, which no handler sees), the terminal set
// back to the shell's modes meanwhile, then continued: the program takes
// its modes again and reads the mouse as before.
TEST(EndingSignals, AfterAStopFromOutsideTheContinueTakesTheTerminalBack) {
  support::ScratchDir dir;
  PtyRun run(BuiltProgram("tabulon"), dir.path());
  ASSERT_TRUE(run.WaitFor("0."));
  ::kill(run.pid(), SIGSTOP);
  std::this_thread::sleep_for(100ms);
  run.SetModesBefore();
  ::kill(run.pid(), SIGCONT);
  run.WaitQuiet(200);
  const struct termios modes = run.Modes();
  EXPECT_EQ(modes.c_lflag & (ICANON | ECHO), 0u) << "raw again";
  run.Send(Sgr(2, 50, 10) + Sgr(2, 50, 10, true));
  EXPECT_TRUE(run.WaitFor("Shut Program"));
  EXPECT_EQ(run.SignalAndWait(SIGTERM), 128 + SIGTERM);
  EXPECT_FALSE(SwapFileLeft(dir));
  EXPECT_TRUE(run.ModesRestored());
}

}  // namespace
}  // namespace tabulon::reliability
