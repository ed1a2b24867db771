// The window host's own endings through the real executables: with no
// display it says so and exits 2 at once (no window unseen in an
// off-screen driver), and a lost X connection (the server gone) ends the
// program through its normal end as a hang-up does, DISPLAY.SWP removed.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/reliability/expect_failed_run.h"
#include "tests/reliability/run_program.h"
#include "tests/reliability/scratch_dir.h"
#include "tests/reliability/xvfb.h"

namespace tabulon::reliability {
namespace {

namespace fs = std::filesystem;

// No X server, no Wayland compositor, no driver named; a run that does not
// end by itself is ended by the alarm (status 142) rather than hanging.
void NoDisplay() {
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  ::unsetenv("SDL_VIDEODRIVER");
  ::alarm(20);
}

TEST(WindowEndings, WithoutADisplayTheWindowIsRefusedWithStatusTwo) {
  for (const char* binary : {"tabulon", "tabulon-gallery"}) {
    SCOPED_TRACE(binary);
    ScratchDir dir;
    const ProgramRun run = RunIn(dir.path(), BuiltProgram(binary), {"--window"}, "", NoDisplay);
    ExpectFailedCleanly(run, dir, "no display for the window");
  }
}

std::string x_display;
void UseXDisplay() { UseDisplay(x_display); }

// The server is stopped with SIGTERM: to the program every way of losing
// the server is the same closed connection, and a server killed outright
// leaves a stale lock that servers starting beside it (other tests) can
// race for. It is stopped while the program waits for input, where a
// person's server goes away: SDL itself does not always survive a loss
// that Xlib meets in the middle of one of its calls.
TEST(WindowEndings, LosingTheXConnectionEndsThroughTheNormalEnd) {
  for (const char* binary : {"tabulon", "tabulon-gallery"}) {
    SCOPED_TRACE(binary);
    Xvfb server;
    if (server.display().empty()) GTEST_SKIP() << "Xvfb is missing or did not start";
    x_display = server.display();
    ScratchDir dir;
    PipedRun run(dir.path(), BuiltProgram(binary), UseXDisplay, {"--window"});
    ASSERT_TRUE(run.WaitForFile(dir.path() / "DISPLAY.SWP"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // into the wait for input
    server.Stop(SIGTERM);
    EXPECT_EQ(run.Wait(), 128 + SIGHUP);
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path() / "DISPLAY.SWP")));
  }
}

}  // namespace
}  // namespace tabulon::reliability
