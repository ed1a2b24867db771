// The window host's own endings through the real executables: with no
// display it says so and exits 2 at once (no window unseen in an
// off-screen driver), and a lost X connection (the server gone) or the
// window destroyed by another client ends the program through its normal
// end as a hang-up does, DISPLAY.SWP removed.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/reliability/expect_failed_run.h"
#include "tests/reliability/run_program.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/xvfb.h"

// Last: Xlib's macros (Status, None, ...) must not reach the other headers.
#include <X11/Xlib.h>

namespace tabulon::reliability {
namespace {

using support::UseDisplay;
using support::Xvfb;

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
    support::ScratchDir dir;
    const ProgramRun run = RunIn(dir.path(), BuiltProgram(binary), {"--window"}, "", NoDisplay);
    ExpectFailedCleanly(run, dir, "no display for the window");
  }
}

std::string x_display;
void UseXDisplay() { UseDisplay(x_display); }

// A program in its window on an X server of the test's own, in a scratch
// directory, its standard input a pipe; no run when the server did not
// start.
struct ServedWindow {
  Xvfb server;
  support::ScratchDir dir;
  std::optional<PipedRun> run;

  ServedWindow(const char* binary, std::vector<std::string> arguments) {
    if (server.display().empty()) return;
    x_display = server.display();
    run.emplace(dir.path(), BuiltProgram(binary), UseXDisplay, std::move(arguments));
  }
  // True once the program holds its swap file, that is, it runs.
  bool Started() { return run->WaitForFile(dir.path() / "DISPLAY.SWP"); }
  bool SwapFileLeft() const { return fs::exists(fs::symlink_status(dir.path() / "DISPLAY.SWP")); }
};

// Runs each program in its window on a server of its own, takes the window
// from it by `lose` while it waits for input, and checks that the run ends
// as after a hang-up, through the normal end (DISPLAY.SWP removed).
void ExpectLosingTheWindowEndsAsAHangUp(const std::function<void(Xvfb&)>& lose) {
  for (const char* binary : {"tabulon", "tabulon-gallery"}) {
    SCOPED_TRACE(binary);
    ServedWindow window(binary, {"--window"});
    if (!window.run) GTEST_SKIP() << "Xvfb is missing or did not start";
    ASSERT_TRUE(window.Started());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // into the wait for input
    lose(window.server);
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(window.run->Wait(), 128 + SIGHUP);
    EXPECT_FALSE(window.SwapFileLeft());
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

// The server lost in the middle of a window drag, while the program draws
// frame after frame (the calculator's window follows the pointer, moved by
// the script as fast as the pipe takes it): the run ends as after a
// hang-up, through the normal end, however far into a frame the loss
// comes; nothing more is asked of Xlib after it (under ThreadSanitizer, a
// call on the broken connection reported Xlib's unlock of an unlocked mutex).
TEST(WindowEndings, LosingTheXConnectionMidDragEndsThroughTheNormalEnd) {
  ::signal(SIGPIPE, SIG_IGN);  // the script's pipe once the program has gone
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    ServedWindow window("tabulon", {"--window", "--script", "-"});
    if (!window.run) GTEST_SKIP() << "Xvfb is missing or did not start";
    ASSERT_TRUE(window.Started());
    PipedRun& run = *window.run;
    ASSERT_TRUE(run.Send("move 20 1\npress left\n"));  // the title bar held
    std::atomic<bool> dragging{true};
    std::thread drag([&] {
      for (int i = 0; dragging && run.Send("move " + std::to_string(20 + i % 40) + " " + std::to_string(1 + i % 12) + "\n");
           ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(150 + 60 * round));
    window.server.Stop(SIGTERM);
    const int status = run.Wait();
    dragging = false;
    drag.join();
    EXPECT_EQ(status, 128 + SIGHUP);
    EXPECT_FALSE(window.SwapFileLeft());
  }
}

// Another client's Xlib, loaded at run time so that the tests link no X
// library: opens the server, calls `act` on every top-level window (with no
// window manager, only the program's), flushes and closes. The number of
// windows acted on; 0 when none or the server cannot be reached.
struct OtherClient {
  using OpenDisplay = Display* (*)(const char*);
  using DefaultRoot = Window (*)(Display*);
  using QueryTree = int (*)(Display*, Window, Window*, Window*, Window**, unsigned*);
  using WindowCall = int (*)(Display*, Window);
  using InternAtom = Atom (*)(Display*, const char*, int);
  using SendEvent = int (*)(Display*, Window, int, long, XEvent*);
  using Sync = int (*)(Display*, int);
  using Free = int (*)(void*);
  using CloseDisplay = int (*)(Display*);
  OpenDisplay open = nullptr;
  DefaultRoot root = nullptr;
  QueryTree query_tree = nullptr;
  WindowCall destroy = nullptr;
  InternAtom intern_atom = nullptr;
  SendEvent send_event = nullptr;
  Sync sync = nullptr;
  Free free = nullptr;
  CloseDisplay close = nullptr;
};

int ForEachTopLevelWindow(const std::string& display_name,
                          const std::function<void(const OtherClient&, Display*, Window)>& act) {
  void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (!x11) return 0;
  OtherClient x;
  x.open = reinterpret_cast<OtherClient::OpenDisplay>(dlsym(x11, "XOpenDisplay"));
  x.root = reinterpret_cast<OtherClient::DefaultRoot>(dlsym(x11, "XDefaultRootWindow"));
  x.query_tree = reinterpret_cast<OtherClient::QueryTree>(dlsym(x11, "XQueryTree"));
  x.destroy = reinterpret_cast<OtherClient::WindowCall>(dlsym(x11, "XDestroyWindow"));
  x.intern_atom = reinterpret_cast<OtherClient::InternAtom>(dlsym(x11, "XInternAtom"));
  x.send_event = reinterpret_cast<OtherClient::SendEvent>(dlsym(x11, "XSendEvent"));
  x.sync = reinterpret_cast<OtherClient::Sync>(dlsym(x11, "XSync"));
  x.free = reinterpret_cast<OtherClient::Free>(dlsym(x11, "XFree"));
  x.close = reinterpret_cast<OtherClient::CloseDisplay>(dlsym(x11, "XCloseDisplay"));
  int acted = 0;
  const bool complete = x.open && x.root && x.query_tree && x.destroy && x.intern_atom && x.send_event && x.sync &&
                        x.free && x.close;
  Display* display = complete ? x.open(display_name.c_str()) : nullptr;
  if (display) {
    Window root_window = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (x.query_tree(display, x.root(display), &root_window, &parent, &children, &count)) {
      for (unsigned i = 0; i < count; ++i, ++acted) act(x, display, children[i]);
      if (children) x.free(children);
    }
    x.sync(display, 0);
    x.close(display);
  }
  dlclose(x11);
  return acted;
}

// What `xdotool windowclose` does: the windows destroyed.
int DestroyTopLevelWindows(const std::string& display_name) {
  return ForEachTopLevelWindow(display_name, [](const OtherClient& x, Display* display, Window window) {
    x.destroy(display, window);
  });
}

// What a window manager sends when the person closes a window: the
// WM_DELETE_WINDOW message of the window's WM_PROTOCOLS.
int AskTopLevelWindowsToClose(const std::string& display_name) {
  return ForEachTopLevelWindow(display_name, [](const OtherClient& x, Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = x.intern_atom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(x.intern_atom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    x.send_event(display, window, False, NoEventMask, &event);
  });
}

TEST(WindowEndings, TheWindowDestroyedByAnotherClientEndsThroughTheNormalEnd) {
  ExpectLosingTheWindowEndsAsAHangUp(
      [](Xvfb& server) { ASSERT_GT(DestroyTopLevelWindows(server.display()), 0); });
}

// A window beside a script that has gone silent (a pipe that stays open)
// still answers its window: closed by the window manager, the run ends at
// once through the program's normal end, DISPLAY.SWP removed, with the
// status of the program's own end.
TEST(WindowEndings, ClosingTheWindowBesideASilentScriptEndsTheRun) {
  ServedWindow window("tabulon", {"--window", "--script", "-"});
  if (!window.run) GTEST_SKIP() << "Xvfb is missing or did not start";
  ASSERT_TRUE(window.Started());
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // into the wait for the script's next line
  ASSERT_GT(AskTopLevelWindowsToClose(window.server.display()), 0);
  EXPECT_EQ(window.run->Wait(), 0);
  EXPECT_FALSE(window.SwapFileLeft());
}

}  // namespace
}  // namespace tabulon::reliability
