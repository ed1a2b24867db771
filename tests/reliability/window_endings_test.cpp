// The window host's own endings through the real executables: with no
// display it says so and exits 2 at once (no window unseen in an
// off-screen driver), and a lost X connection (the server gone) or the
// window destroyed by another client ends the program through its normal
// end as a hang-up does, DISPLAY.SWP removed.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/reliability/expect_failed_run.h"
#include "tests/reliability/run_program.h"
#include "tests/reliability/scratch_dir.h"
#include "tests/reliability/xvfb.h"

// Last: Xlib's macros (Status, None, ...) must not reach the other headers.
#include <X11/Xlib.h>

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

// Runs each program in its window on a server of its own, takes the window
// from it by `lose` while it waits for input, and checks that the run ends
// as after a hang-up, through the normal end (DISPLAY.SWP removed).
void ExpectLosingTheWindowEndsAsAHangUp(const std::function<void(Xvfb&)>& lose) {
  for (const char* binary : {"tabulon", "tabulon-gallery"}) {
    SCOPED_TRACE(binary);
    Xvfb server;
    if (server.display().empty()) GTEST_SKIP() << "Xvfb is missing or did not start";
    x_display = server.display();
    ScratchDir dir;
    PipedRun run(dir.path(), BuiltProgram(binary), UseXDisplay, {"--window"});
    ASSERT_TRUE(run.WaitForFile(dir.path() / "DISPLAY.SWP"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // into the wait for input
    lose(server);
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(run.Wait(), 128 + SIGHUP);
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path() / "DISPLAY.SWP")));
  }
}

// The server is stopped with SIGTERM: to the program every way of losing
// the server is the same closed connection, and a server killed outright
// leaves a stale lock that servers starting beside it (other tests) can
// race for. It is stopped while the program waits for input, where a
// person's server goes away: SDL itself does not always survive a loss
// that Xlib meets in the middle of one of its calls.
TEST(WindowEndings, LosingTheXConnectionEndsThroughTheNormalEnd) {
  ExpectLosingTheWindowEndsAsAHangUp([](Xvfb& server) { server.Stop(SIGTERM); });
}

// What `xdotool windowclose` does: another client destroys every top-level
// window of the server (with no window manager, only the program's). Xlib
// is loaded at run time, so that the tests link no X library. The number
// of windows destroyed; 0 when none or the server cannot be reached.
int DestroyTopLevelWindows(const std::string& display_name) {
  void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (!x11) return 0;
  using OpenDisplay = Display* (*)(const char*);
  using DefaultRoot = Window (*)(Display*);
  using QueryTree = int (*)(Display*, Window, Window*, Window*, Window**, unsigned*);
  using WindowCall = int (*)(Display*, Window);
  using Sync = int (*)(Display*, int);
  using Free = int (*)(void*);
  using CloseDisplay = int (*)(Display*);
  const auto open = reinterpret_cast<OpenDisplay>(dlsym(x11, "XOpenDisplay"));
  const auto root = reinterpret_cast<DefaultRoot>(dlsym(x11, "XDefaultRootWindow"));
  const auto query_tree = reinterpret_cast<QueryTree>(dlsym(x11, "XQueryTree"));
  const auto destroy = reinterpret_cast<WindowCall>(dlsym(x11, "XDestroyWindow"));
  const auto sync = reinterpret_cast<Sync>(dlsym(x11, "XSync"));
  const auto free = reinterpret_cast<Free>(dlsym(x11, "XFree"));
  const auto close = reinterpret_cast<CloseDisplay>(dlsym(x11, "XCloseDisplay"));
  int destroyed = 0;
  Display* display = open && root && query_tree && destroy && sync && free && close
                         ? open(display_name.c_str())
                         : nullptr;
  if (display) {
    Window root_window = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (query_tree(display, root(display), &root_window, &parent, &children, &count)) {
      for (unsigned i = 0; i < count; ++i, ++destroyed) destroy(display, children[i]);
      if (children) free(children);
    }
    sync(display, 0);
    close(display);
  }
  dlclose(x11);
  return destroyed;
}

TEST(WindowEndings, TheWindowDestroyedByAnotherClientEndsThroughTheNormalEnd) {
  ExpectLosingTheWindowEndsAsAHangUp(
      [](Xvfb& server) { ASSERT_GT(DestroyTopLevelWindows(server.display()), 0); });
}

}  // namespace
}  // namespace tabulon::reliability
