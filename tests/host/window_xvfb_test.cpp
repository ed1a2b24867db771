// The window host under a virtual X server: a script run in the window
// writing a screenshot, the signals that end the program through its normal
// end, and the refusal without a display.
//
// Each case starts this test program again as a child (the disabled test
// WindowChild.DISABLED_RunsTheDemo, selected by name) under xvfb-run; the
// child runs a small demonstration program in the window host and reports
// through files in a scratch directory.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include <SDL.h>
#include <dlfcn.h>

#include "host/core/host.h"
#include "host/vga/screenshot.h"
#include "host/vga/vga_render.h"
#include "host/window/window_host.h"
#include "host/window/x_clipboard.h"
#include "platform/input.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/mouse.h"
#include "platform/registers.h"
#include "tests/host/png_file.h"
#include "tests/support/xvfb.h"
#include "tests/support/scratch_dir.h"

// Last: Xlib's macros (Status, None, ...) must not reach the other headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <SDL_syswm.h>

namespace tabulon::host {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr char kXvfbRun[] = "/usr/bin/xvfb-run";

// xvfb-run itself failed: 1 when it could not start its server (two tests
// picking the same free display at once), 5 when it could not clean up its
// temporary directory. The programs under test never end with either.
bool XvfbRunFailed(int status) { return status == 1 || status == 5; }
constexpr char kChildTest[] = "WindowChild.DISABLED_RunsTheDemo";

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

void WriteFile(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// ---------------------------------------------------------------------------
// The child: a program that shows a few cells and the pointer, counts left
// presses, and records its normal end.

void Call(std::uint8_t number, std::uint16_t ax, std::uint16_t bx = 0) {
  platform::RegisterRecord regs;
  regs.AX = ax;
  regs.BX = bx;
  platform::Interrupt(number, regs);
}

void DemoScreen() {
  const std::uint8_t radical[16] = {0x00, 0x0F, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0xEC, 0x6C, 0x6C, 0x3C, 0x1C};
  for (int row = 0; row < 16; ++row) platform::PokeByte(platform::kTransferSegment, row, radical[row]);
  platform::RegisterRecord regs;
  regs.AX = 0x1110;
  regs.BX = 0x1000;
  regs.CX = 1;
  regs.DX = 0xFD;
  regs.ES = platform::kTransferSegment;
  platform::Interrupt(0x10, regs);
  Call(0x10, 0x1003, 0);  // bright backgrounds
  platform::OutPort(0x3D4, 0x0A);
  platform::OutPort(0x3D5, 0x20);  // no cursor
  std::uint8_t* page = platform::ColorTextPage();
  page[0] = 0xFD, page[1] = 0xF0;  // cell 1,1
  page[2] = 0xC4, page[3] = 0x1E;  // cell 2,1
  if (Env("TABULON_WINDOW_BLINK") == "1") {
    Call(0x10, 0x1003, 1);           // blinking on
    page[4] = 0xDB, page[5] = 0x8F;  // cell 3,1: a full block, blinking white on black
  }
}

// Where the X server has the window now (without a window manager a full
// screen window stays where it was, whatever SDL says).
void ServerPlace(SDL_Window* window, int& x, int& y) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  using Translate = Bool (*)(Display*, Window, Window, int, int, int*, int*, Window*);
  void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);  // SDL's, already loaded
  const auto translate = x11 ? reinterpret_cast<Translate>(dlsym(x11, "XTranslateCoordinates")) : nullptr;
  Window child = 0;
  if (!translate || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 ||
      !translate(info.info.x11.display, info.info.x11.window, DefaultRootWindow(info.info.x11.display), 0, 0, &x, &y,
                 &child))
    SDL_GetWindowPosition(window, &x, &y);
}

void DemoProgram() {
  const fs::path dir = Env("TABULON_WINDOW_DIR");
  DemoScreen();
  Call(0x33, 0);
  Call(0x33, 1);
  // The window host's one window has SDL's first window id.
  SDL_Window* window = SDL_GetWindowFromID(1);
  int resize_width = 0, resize_height = 0;  // a window resized as a person resizes it
  if (window && std::sscanf(Env("TABULON_WINDOW_RESIZE").c_str(), "%dx%d", &resize_width, &resize_height) == 2)
    SDL_SetWindowSize(window, resize_width, resize_height);
  int width = 0, height = 0, x = 0, y = 0;
  if (window) SDL_GetWindowSize(window, &width, &height);
  if (window) SDL_GetWindowPosition(window, &x, &y);
  const std::string title = window ? SDL_GetWindowTitle(window) : "none";
  WriteFile(dir / "ready", std::to_string(getpid()) + " " + Env("DISPLAY") + " " + Env("XAUTHORITY") + " " + title +
                               " " + std::to_string(width) + "x" + std::to_string(height) + " " +
                               std::to_string(x) + " " + std::to_string(y));
  if (Env("TABULON_WINDOW_CLOSE") == "1") {
    // What SDL delivers when the window manager closes the last window.
    SDL_Event quit;
    std::memset(&quit, 0, sizeof quit);
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  }
  int presses = 0;
  std::string shown_geometry;  // the window's place and size as last written to "geometry"
  std::string keys;            // the characters of the keys read, as written to "keys"
  try {
    for (std::uint16_t held = 0;;) {
      platform::RegisterRecord regs;
      regs.AX = 3;
      platform::Interrupt(0x33, regs);
      int now_x = 0, now_y = 0, now_width = 0, now_height = 0;
      if (window) ServerPlace(window, now_x, now_y), SDL_GetWindowSize(window, &now_width, &now_height);
      const std::string geometry = std::to_string(now_x) + " " + std::to_string(now_y) + " " +
                                   std::to_string(now_width) + " " + std::to_string(now_height);
      if (geometry != shown_geometry) WriteFile(dir / "geometry", shown_geometry = geometry);
      if (platform::KeysWaiting() > 0) {
        platform::RegisterRecord key;
        key.AX = 0x0000;  // read key
        platform::Interrupt(0x16, key);
        keys += static_cast<char>(key.AX & 0xFF);
        WriteFile(dir / "keys", keys);
      }
      if ((regs.BX & 1) && !(held & 1)) {
        ++presses;
        WriteFile(dir / "pressed", std::to_string(regs.CX / 8 + 1) + "," + std::to_string(regs.DX / 8 + 1));
      }
      held = regs.BX;
    }
  } catch (const platform::EndRequest&) {
    WriteFile(dir / "ended", "normal end after " + std::to_string(presses) + " presses");
  }
}

TEST(WindowChild, DISABLED_RunsTheDemo) {
  HostOptions options;
  options.window = true;
  options.scale = std::atoi(Env("TABULON_WINDOW_SCALE").c_str());  // 0: fit the display
  options.script = Env("TABULON_WINDOW_SCRIPT");
  options.write_screenshot = WriteScreenshot;
  const int status = RunWindow(DemoProgram, options);
  std::fflush(nullptr);
  _exit(status);
}

// ---------------------------------------------------------------------------
// The parent

// What the child reports once its program runs.
struct Ready {
  pid_t pid = 0;
  std::string display, authority;  // of the virtual X server
  std::string title, size;         // of the window, as SDL made it: "Tabulon", "720x400"
  int x = 0, y = 0;                // the window's place on the screen
};

// The X server's windows where xwininfo is installed, else empty.
std::string ServerWindows(const Ready& ready, const fs::path& list) {
  const std::string command = "command -v xwininfo > /dev/null && DISPLAY=" + ready.display +
                              " XAUTHORITY=" + ready.authority + " xwininfo -root -tree > " + list.string() + " 2>&1";
  return std::system(command.c_str()) == 0 ? ReadFile(list) : "";
}

// The window's pixels as the X server holds them, read from the root window
// through libX11, loaded at run time so the tests link no X library.
bool GrabScreen(const Ready& ready, std::vector<std::uint32_t>& pixels, std::string& error) {
  void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (!x11) {
    error = "cannot load libX11.so.6";
    return false;
  }
  using OpenDisplay = Display* (*)(const char*);
  using DefaultRoot = Window (*)(Display*);
  using GetImage = XImage* (*)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int);
  using CloseDisplay = int (*)(Display*);
  const auto open = reinterpret_cast<OpenDisplay>(dlsym(x11, "XOpenDisplay"));
  const auto root = reinterpret_cast<DefaultRoot>(dlsym(x11, "XDefaultRootWindow"));
  const auto get_image = reinterpret_cast<GetImage>(dlsym(x11, "XGetImage"));
  const auto close = reinterpret_cast<CloseDisplay>(dlsym(x11, "XCloseDisplay"));
  setenv("XAUTHORITY", ready.authority.c_str(), 1);
  pixels.clear();
  Display* display = open && root && get_image && close ? open(ready.display.c_str()) : nullptr;
  XImage* image = display ? get_image(display, root(display), ready.x, ready.y, kScreenWidth, kScreenHeight,
                                      ~0UL, ZPixmap)
                          : nullptr;
  if (image) {
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x)
        pixels.push_back(static_cast<std::uint32_t>(image->f.get_pixel(image, x, y)) & 0xFFFFFF);
    image->f.destroy_image(image);
  }
  if (display) close(display);
  unsetenv("XAUTHORITY");
  dlclose(x11);
  if (!image) error = "cannot read the screen of " + ready.display;
  return image != nullptr;
}

class WindowHostUnderXvfb : public ::testing::Test {
 protected:
  static bool HaveXvfb() { return access(kXvfbRun, X_OK) == 0; }

  // Starts the child, under xvfb-run when `display`, else with no display at all.
  pid_t Start(const std::string& script, bool display) {
    const std::string server = "-screen 0 " + screen_ + " -nolisten tcp";
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string filter = std::string("--gtest_filter=") + kChildTest;
    const pid_t pid = fork();
    if (pid != 0) return Watched(pid);
    setpgid(0, 0);  // a group of its own, so that a run that never gets ready can be ended whole
    setenv("TABULON_WINDOW_DIR", dir_.c_str(), 1);
    setenv("TABULON_WINDOW_SCRIPT", script.c_str(), 1);
    setenv("TABULON_WINDOW_SCALE", scale_.c_str(), 1);
    setenv("TABULON_WINDOW_CLOSE", close_ ? "1" : "0", 1);
    setenv("TABULON_WINDOW_BLINK", blink_ ? "1" : "0", 1);
    setenv("TABULON_WINDOW_RESIZE", resize_.c_str(), 1);
    if (!freopen((dir_ / "stdout").c_str(), "w", stdout) || !freopen((dir_ / "stderr").c_str(), "w", stderr)) _exit(127);
    if (display) {
      execl(kXvfbRun, kXvfbRun, "-a", "-s", server.c_str(), self.c_str(), "--gtest_also_run_disabled_tests", filter.c_str(), static_cast<char*>(nullptr));
    } else {
      for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER"}) unsetenv(name);
      for (const std::string& setting : no_display_env_) putenv(const_cast<char*>(setting.c_str()));
      execl(self.c_str(), self.c_str(), "--gtest_also_run_disabled_tests", filter.c_str(),
            static_cast<char*>(nullptr));
    }
    _exit(127);
  }

  // The runner's group (xvfb-run, its server and the program), ended by the
  // watchdog should this test be killed before it waits for the runner.
  static pid_t Watched(pid_t pid) {
    if (pid > 0) {
      setpgid(pid, pid);
      support::GroupWatchdog::Watch(pid);
    }
    return pid;
  }

  static int Wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    support::EndGroup(pid);
    support::GroupWatchdog::Forget(pid);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  }

  // Runs the child to its end; retries while xvfb-run cannot start its
  // server (status 1, which the demonstration never ends with), as happens
  // when two tests pick the same free display at once.
  int Run(const std::string& script) {
    int status = 1;
    for (int attempt = 0; attempt < 3 && XvfbRunFailed(status); ++attempt) status = Wait(Start(script, true));
    return status;
  }

  // The child's process id, display and window, once its program has
  // started and the ready file holds all of them. False with the runner's
  // status when it ends first, or when nothing is ready within a minute
  // (then the runner and all it started are ended).
  bool AwaitReady(pid_t runner, Ready& ready, int& status) {
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < end) {
      std::istringstream in(ReadFile(dir_ / "ready"));
      if (in >> ready.pid >> ready.display >> ready.authority >> ready.title >> ready.size >> ready.x >> ready.y)
        return true;
      int raw = 0;
      if (waitpid(runner, &raw, WNOHANG) == runner) {
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 1000 + WTERMSIG(raw);
        return false;
      }
      std::this_thread::sleep_for(20ms);
    }
    if (runner > 0) kill(-runner, SIGKILL);
    status = Wait(runner);
    return false;
  }

  // Starts the child on `script`, calls `inspect` once its program runs,
  // sends it `signal_number` and returns its exit status.
  int RunAndSignal(int signal_number, const std::string& script, const std::function<void(const Ready&)>& inspect) {
    int status = 1;
    for (int attempt = 0; attempt < 3 && XvfbRunFailed(status); ++attempt) {
      // A retry must not read the files of the attempt before it (a ready
      // file naming a process that has ended).
      fs::remove(dir_ / "ready");
      fs::remove(dir_ / "ended");
      const pid_t runner = Start(script, true);
      Ready ready;
      if (!AwaitReady(runner, ready, status)) continue;
      inspect(ready);
      kill(ready.pid, signal_number);
      status = Wait(runner);
    }
    return status;
  }

  const support::ScratchDir scratch_{support::ScratchDir::kStayOut};
  const fs::path& dir_ = scratch_.path();
  std::string screen_ = "1024x768x24";  // the virtual screen
  std::string scale_ = "1";             // --scale; 0 fits the screen
  bool close_ = false;                  // the program closes its window at once
  bool blink_ = false;                  // the demonstration shows a blinking cell
  std::string resize_;                  // "WxH": the demonstration resizes its window first
  std::vector<std::string> no_display_env_;  // settings of a start without a display
};

TEST_F(WindowHostUnderXvfb, RunsAScriptInTheWindowAndWritesAScreenshot) {
  if (!HaveXvfb()) GTEST_SKIP() << kXvfbRun << " is missing: install Debian's xvfb to run the window host tests";
  const fs::path shot = dir_ / "window.png";
  WriteFile(dir_ / "script", "move 10 5\nclick 2 1\nscreenshot " + shot.string() + "\n");
  ASSERT_EQ(Run((dir_ / "script").string()), 0) << ReadFile(dir_ / "stderr");
  EXPECT_EQ(ReadFile(dir_ / "ended"), "normal end after 1 presses");
  Png png;
  ASSERT_TRUE(ReadPng(shot.string(), png));
  ASSERT_EQ(png.width, 720u);
  ASSERT_EQ(png.height, 400u);
  EXPECT_EQ(png.At(4, 1), 0x000000u) << "the loaded radical's bar, black";
  EXPECT_EQ(png.At(3, 1), 0xFFFFFFu) << "on the bright background of F0h";
  // Cell 2,1 holds C4h in 1Eh under the pointer: 69h, bright blue on brown,
  // the line running on through the ninth column.
  int line_pixels = 0;
  for (unsigned y = 0; y < 16; ++y) {
    const std::uint32_t eighth = png.At(9 + 7, y), ninth = png.At(9 + 8, y);
    EXPECT_EQ(ninth, eighth) << "line " << y;
    EXPECT_TRUE(ninth == 0x5555FFu || ninth == 0xAA5500u) << std::hex << ninth;
    line_pixels += ninth == 0x5555FFu;
  }
  EXPECT_GT(line_pixels, 0) << "the line of C4h reaches the ninth column";
}

TEST_F(WindowHostUnderXvfb, ABadScriptLineEndsTheProgramWithStatusTwo) {
  if (!HaveXvfb()) GTEST_SKIP() << kXvfbRun << " is missing: install Debian's xvfb to run the window host tests";
  WriteFile(dir_ / "script", "click 2 1\nfly 3 3\n");
  EXPECT_EQ(Run((dir_ / "script").string()), 2);
  EXPECT_NE(ReadFile(dir_ / "stderr").find("script line 2"), std::string::npos) << ReadFile(dir_ / "stderr");
  EXPECT_EQ(ReadFile(dir_ / "ended"), "normal end after 1 presses");
}

TEST_F(WindowHostUnderXvfb, SignalsEndTheProgramThroughItsNormalEnd) {
  if (!HaveXvfb()) GTEST_SKIP() << kXvfbRun << " is missing: install Debian's xvfb to run the window host tests";
  for (const int signal_number : {SIGTERM, SIGHUP, SIGINT}) {
    std::string window, server_windows;
    const int status = RunAndSignal(signal_number, "", [&](const Ready& ready) {
      window = ready.title + " " + ready.size;
      server_windows = ServerWindows(ready, dir_ / "windows");
    });
    EXPECT_EQ(status, 128 + signal_number) << strsignal(signal_number) << ": " << ReadFile(dir_ / "stderr");
    EXPECT_EQ(ReadFile(dir_ / "ended"), "normal end after 0 presses") << strsignal(signal_number);
    EXPECT_EQ(window, "Tabulon 720x400") << "scale 1";
    if (!server_windows.empty()) {
      EXPECT_NE(server_windows.find("\"Tabulon\""), std::string::npos) << server_windows;
      EXPECT_NE(server_windows.find("720x400"), std::string::npos) << server_windows;
    }
  }
}

TEST_F(WindowHostUnderXvfb, TheWindowTakesTheLargestWholeScaleThatFits) {
  if (!HaveXvfb()) GTEST_SKIP() << kXvfbRun << " is missing: install Debian's xvfb to run the window host tests";
  screen_ = "1600x1200x24";  // room for 2 x 720 by 2 x 400, not for 3 x 720
  scale_ = "0";
  std::string size;
  EXPECT_EQ(RunAndSignal(SIGTERM, "", [&](const Ready& ready) { size = ready.size; }), 128 + SIGTERM)
      << ReadFile(dir_ / "stderr");
  EXPECT_EQ(size, "1440x800");
}

// The pixels the X server shows in the window are the renderer's picture of
// the same machine state: the demonstration's cells with the pointer where
// the script put it (the script then waits, keeping the frame current).
TEST_F(WindowHostUnderXvfb, TheWindowShowsTheRenderedScreen) {
  if (!HaveXvfb()) GTEST_SKIP() << kXvfbRun << " is missing: install Debian's xvfb to run the window host tests";
  WriteFile(dir_ / "script", "move 10 5\nwait 1000000000\n");
  std::string error;
  ASSERT_TRUE(LoadStandardFont(error)) << error;
  platform::ResetMachine();
  DemoScreen();
  Call(0x33, 0);
  Call(0x33, 1);
  platform::MoveMouseTo((10 - 1) * 8, (5 - 1) * 8);
  ScreenState state;
  CaptureScreen(state);
  std::vector<std::uint32_t> expected(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
  RenderScreen(state, BlinkPhase{}, expected.data(), kScreenWidth);
  std::vector<std::uint32_t> shown;
  const int status = RunAndSignal(SIGTERM, (dir_ / "script").string(), [&](const Ready& ready) {
    // Until the move is applied and presented (the last grab is compared).
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (GrabScreen(ready, shown, error) && shown != expected && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(50ms);
  });
  EXPECT_EQ(status, 128 + SIGTERM) << ReadFile(dir_ / "stderr");
  ASSERT_EQ(shown.size(), expected.size()) << error;
  for (std::size_t i = 0; i < expected.size(); ++i)
    ASSERT_EQ(shown[i], expected[i]) << "pixel " << i % kScreenWidth << "," << i / kScreenWidth;
}

// With blinking on, a blinking cell comes and goes in the window while the
// program waits for input: the host wakes for each change of the phase.
TEST_F(WindowHostUnderXvfb, BlinkingCharactersBlinkInAnIdleWindow) {
  if (!HaveXvfb()) GTEST_SKIP() << kXvfbRun << " is missing: install Debian's xvfb to run the window host tests";
  blink_ = true;
  int shown = 0, hidden = 0;
  std::string error;
  const int status = RunAndSignal(SIGTERM, "", [&](const Ready& ready) {
    // Phases of 229 ms: a grab every 100 ms sees both within a second or
    // two, unless the machine is very busy.
    const auto end = std::chrono::steady_clock::now() + 30s;
    while ((shown == 0 || hidden == 0) && std::chrono::steady_clock::now() < end) {
      std::vector<std::uint32_t> pixels;
      if (!GrabScreen(ready, pixels, error)) return;
      const std::uint32_t middle = pixels[8 * kScreenWidth + 2 * kCellWidth + 4];  // cell 3,1
      shown += middle == 0xFFFFFF;
      hidden += middle == 0x000000;
      std::this_thread::sleep_for(100ms);
    }
  });
  EXPECT_EQ(status, 128 + SIGTERM) << ReadFile(dir_ / "stderr");
  EXPECT_GT(shown, 0) << error;
  EXPECT_GT(hidden, 0) << error;
}

TEST_F(WindowHostUnderXvfb, ClosingTheWindowEndsTheProgramThroughItsNormalEnd) {
  if (!HaveXvfb()) GTEST_SKIP() << kXvfbRun << " is missing: install Debian's xvfb to run the window host tests";
  close_ = true;
  EXPECT_EQ(Run(""), 0) << ReadFile(dir_ / "stderr");
  EXPECT_EQ(ReadFile(dir_ / "ended"), "normal end after 0 presses");
}

// The tabulon program of this build: in TABULON_BINARY_DIR when set, else
// at the top of the build tree, two folders above this test (tests/host/).
fs::path TabulonBinary() {
  if (const char* binary_dir = std::getenv("TABULON_BINARY_DIR")) return fs::path(binary_dir) / "tabulon";
  return fs::read_symlink("/proc/self/exe").parent_path().parent_path().parent_path() / "tabulon";
}

class FakeInput;

// The calculator itself: a script in the window draws what the headless
// host draws, and SIGTERM runs the calculator's normal end, which removes
// its swap file DISPLAY.SWP from the working directory.
class CalculatorUnderXvfb : public WindowHostUnderXvfb {
 protected:
  void SetUp() override {
    WindowHostUnderXvfb::SetUp();
    binary_ = TabulonBinary();
    ASSERT_TRUE(fs::exists(binary_)) << binary_ << " is missing: build the tabulon target first";
  }

  // Runs `command` (a shell line) in the scratch directory under xvfb-run;
  // retried while the server cannot start.
  pid_t StartShell(const std::string& command) {
    const pid_t pid = fork();
    if (pid != 0) return Watched(pid);
    setpgid(0, 0);
    if (chdir(dir_.c_str()) != 0 || !freopen((dir_ / "stderr").c_str(), "w", stderr)) _exit(127);
    // In a sanitizer build the leak checker would fail the run at exit over
    // what the system's D-Bus and GL libraries keep; the program's own heap
    // is checked by the headless tests.
    const std::string asan = Env("ASAN_OPTIONS");
    setenv("ASAN_OPTIONS", (asan.empty() ? "detect_leaks=0" : asan + ":detect_leaks=0").c_str(), 1);
    execl(kXvfbRun, kXvfbRun, "-a", "-s", "-screen 0 1024x768x24 -nolisten tcp", "/bin/sh", "-c", command.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }

  // The person at the display: defined below, with its tools.
  int WithPerson(const std::function<int(FakeInput&, const std::string&)>& person, int& status);

  fs::path binary_;
};

TEST_F(CalculatorUnderXvfb, AScriptInTheWindowDrawsWhatTheHeadlessHostDraws) {
  if (!HaveXvfb()) GTEST_SKIP() << kXvfbRun << " is missing: install Debian's xvfb to run the window host tests";
  WriteFile(dir_ / "window.script", "click 20 6\nmove 41 6\nwait 200\nscreenshot window.png\ndump row 3 40 44\n");
  WriteFile(dir_ / "headless.script", "click 20 6\nmove 41 6\nwait 200\nscreenshot headless.png\n");
  int status = 1;
  for (int attempt = 0; attempt < 3 && XvfbRunFailed(status); ++attempt)
    status = Wait(StartShell("exec " + binary_.string() + " --window --script window.script > window.out"));
  ASSERT_EQ(status, 0) << ReadFile(dir_ / "stderr");
  const std::string headless = "cd " + dir_.string() + " && " + binary_.string() + " --script headless.script > /dev/null";
  ASSERT_EQ(std::system(headless.c_str()), 0);
  Png window, alone;
  ASSERT_TRUE(ReadPng((dir_ / "window.png").string(), window));
  ASSERT_TRUE(ReadPng((dir_ / "headless.png").string(), alone));
  EXPECT_TRUE(window.rgb == alone.rgb);
  EXPECT_EQ(ReadFile(dir_ / "window.out").substr(0, 6), "   7.\n") << "the click on the 7 key reached the calculator";
}

TEST_F(CalculatorUnderXvfb, WhatTheScreenStillSaysIsLeftOnStandardOutput) {
  if (!HaveXvfb()) GTEST_SKIP() << kXvfbRun << " is missing: install Debian's xvfb to run the window host tests";
  int status = 1;
  for (int attempt = 0; attempt < 3 && XvfbRunFailed(status); ++attempt)
    status = Wait(StartShell("exec " + binary_.string() + " --window --no-mouse > out"));
  EXPECT_EQ(status, 0) << ReadFile(dir_ / "stderr");
  EXPECT_NE(ReadFile(dir_ / "out").find("This program requires a mouse.\n"), std::string::npos)
      << ReadFile(dir_ / "out");
}

// The window shows the icon of the program's menu entry (in the build tree,
// the one the packaging makes), as the X server's _NET_WM_ICON: its width
// and height first.
TEST_F(CalculatorUnderXvfb, TheWindowHasTheProgramsIcon) {
  if (!HaveXvfb()) GTEST_SKIP() << kXvfbRun << " is missing: install Debian's xvfb to run the window host tests";
  if (std::system("command -v xprop > /dev/null") != 0) GTEST_SKIP() << "xprop (x11-utils) is missing";
  if (!fs::exists(binary_.parent_path() / "packaging/icon/tabulon-256.png")) GTEST_SKIP() << "no icon built";
  int status = 1;
  for (int attempt = 0; attempt < 3 && XvfbRunFailed(status); ++attempt) {
    fs::remove(dir_ / "icon");
    status = Wait(StartShell(binary_.string() + " --window & for i in $(seq 100); do xprop -name Tabulon -f _NET_WM_ICON 32c"
                             " _NET_WM_ICON > icon 2>/dev/null && grep -q = icon && break; sleep 0.1; done; kill $!; wait $!"));
  }
  EXPECT_EQ(status, 128 + SIGTERM) << ReadFile(dir_ / "stderr");
  EXPECT_EQ(ReadFile(dir_ / "icon").rfind("_NET_WM_ICON(CARDINAL) = 256, 256, ", 0), 0u) << ReadFile(dir_ / "icon");
}

TEST_F(CalculatorUnderXvfb, SigtermRunsTheCalculatorsNormalEnd) {
  if (!HaveXvfb()) GTEST_SKIP() << kXvfbRun << " is missing: install Debian's xvfb to run the window host tests";
  int status = 1;
  bool had_swap_file = false;
  for (int attempt = 0; attempt < 3 && XvfbRunFailed(status); ++attempt) {
    fs::remove(dir_ / "pid");
    const pid_t runner = StartShell("echo $$ > pid; exec " + binary_.string() + " --window");
    for (int i = 0; i < 300 && !fs::exists(dir_ / "DISPLAY.SWP"); ++i) std::this_thread::sleep_for(50ms);
    had_swap_file = fs::exists(dir_ / "DISPLAY.SWP");
    std::this_thread::sleep_for(300ms);  // into the main loop, waiting for events
    std::istringstream pid_text(ReadFile(dir_ / "pid"));
    pid_t child = 0;
    if (had_swap_file && (pid_text >> child)) kill(child, SIGTERM);
    status = Wait(runner);
  }
  EXPECT_TRUE(had_swap_file) << "the calculator started";
  EXPECT_EQ(status, 128 + SIGTERM) << ReadFile(dir_ / "stderr");
  EXPECT_FALSE(fs::exists(dir_ / "DISPLAY.SWP")) << "the normal end removes the swap file";
}

// A person's keyboard and mouse on the virtual X server, through its XTEST
// extension (libXtst comes with x11-utils), loaded at run time like libX11.
class FakeInput {
 public:
  ~FakeInput() { Close(); }
  // Before the server goes: Xlib ends the process when a connection breaks.
  void Close() {
    if (display_) close_(display_);
    if (xtst_) dlclose(xtst_);
    if (x11_) dlclose(x11_);
    display_ = nullptr, xtst_ = nullptr, x11_ = nullptr;
    unsetenv("XAUTHORITY");
  }
  bool Open(const std::string& display, const std::string& authority) {
    x11_ = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
    xtst_ = x11_ ? dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (!xtst_) return false;
    open_ = reinterpret_cast<Display* (*)(const char*)>(dlsym(x11_, "XOpenDisplay"));
    close_ = reinterpret_cast<int (*)(Display*)>(dlsym(x11_, "XCloseDisplay"));
    flush_ = reinterpret_cast<int (*)(Display*)>(dlsym(x11_, "XFlush"));
    keysym_ = reinterpret_cast<KeySym (*)(const char*)>(dlsym(x11_, "XStringToKeysym"));
    keycode_ = reinterpret_cast<KeyCode (*)(Display*, KeySym)>(dlsym(x11_, "XKeysymToKeycode"));
    key_ = reinterpret_cast<int (*)(Display*, unsigned, int, unsigned long)>(dlsym(xtst_, "XTestFakeKeyEvent"));
    motion_ = reinterpret_cast<int (*)(Display*, int, int, int, unsigned long)>(dlsym(xtst_, "XTestFakeMotionEvent"));
    button_ = reinterpret_cast<int (*)(Display*, unsigned, int, unsigned long)>(dlsym(xtst_, "XTestFakeButtonEvent"));
    if (!open_ || !close_ || !flush_ || !keysym_ || !keycode_ || !key_ || !motion_ || !button_) return false;
    setenv("XAUTHORITY", authority.c_str(), 1);
    display_ = open_(display.c_str());
    return display_ != nullptr;
  }
  void MoveTo(int x, int y) {
    motion_(display_, -1, x, y, 0);
    flush_(display_);
  }
  void ClickAt(int x, int y) {
    MoveTo(x, y);
    std::this_thread::sleep_for(50ms);
    button_(display_, 1, 1, 0);
    flush_(display_);
    std::this_thread::sleep_for(50ms);
    button_(display_, 1, 0, 0);
    flush_(display_);
  }
  // Strikes a key with Alt held.
  void AltKey(const char* name) {
    const unsigned alt = keycode_(display_, keysym_("Alt_L")), code = keycode_(display_, keysym_(name));
    key_(display_, alt, 1, 0);
    key_(display_, code, 1, 0);
    key_(display_, code, 0, 0);
    key_(display_, alt, 0, 0);
    flush_(display_);
  }
  // Strikes the keys named by their X key symbols, with Control held when asked.
  void Type(const std::vector<const char*>& keys, bool control = false) {
    const unsigned ctrl = keycode_(display_, keysym_("Control_L"));
    for (const char* name : keys) {
      const unsigned code = keycode_(display_, keysym_(name));
      if (control) key_(display_, ctrl, 1, 0);
      key_(display_, code, 1, 0);
      key_(display_, code, 0, 0);
      if (control) key_(display_, ctrl, 0, 0);
      flush_(display_);
      std::this_thread::sleep_for(20ms);
    }
  }

 private:
  void* x11_ = nullptr;
  void* xtst_ = nullptr;
  Display* display_ = nullptr;
  Display* (*open_)(const char*) = nullptr;
  int (*close_)(Display*) = nullptr;
  int (*flush_)(Display*) = nullptr;
  KeySym (*keysym_)(const char*) = nullptr;
  KeyCode (*keycode_)(Display*, KeySym) = nullptr;
  int (*key_)(Display*, unsigned, int, unsigned long) = nullptr;
  int (*motion_)(Display*, int, int, int, unsigned long) = nullptr;
  int (*button_)(Display*, unsigned, int, unsigned long) = nullptr;
};

// Ctrl+V types the clipboard's text into a program without a key map (the
// gallery's input lines) as the terminal types a paste; Ctrl+C stays a key.
TEST_F(WindowHostUnderXvfb, CtrlVTypesTheClipboardIntoAProgramWithoutAKeyMap) {
  if (!HaveXvfb()) GTEST_SKIP() << kXvfbRun << " is missing: install Debian's xvfb to run the window host tests";
  std::string keys;
  const int status = RunAndSignal(SIGTERM, "", [&](const Ready& ready) {
    const pid_t person = fork();
    if (person == 0) {
      FakeInput input;
      if (!input.Open(ready.display, ready.authority)) _exit(3);
      input.MoveTo(ready.x + 100, ready.y + 100);  // the keyboard goes where the pointer is
      setenv("DISPLAY", ready.display.c_str(), 1);
      if (SDL_Init(SDL_INIT_VIDEO) != 0) _exit(4);
      SDL_SetClipboardText("Zq");
      for (int i = 0; i < 10; ++i) SDL_PumpEvents(), SDL_Delay(10);  // the clipboard's owner known to the server
      input.Type({"v"}, true);
      // Served while the window asks for it, until typed.
      for (int i = 0; i < 500 && ReadFile(dir_ / "keys") != "Zq"; ++i) SDL_PumpEvents(), SDL_Delay(10);
      input.Type({"c"}, true);
      for (int i = 0; i < 100 && ReadFile(dir_ / "keys").size() < 3; ++i) SDL_Delay(10);
      SDL_Quit();
      input.Close();
      _exit(0);
    }
    EXPECT_EQ(Wait(person), 0);
    keys = ReadFile(dir_ / "keys");
  });
  EXPECT_EQ(status, 128 + SIGTERM) << ReadFile(dir_ / "stderr");
  EXPECT_EQ(keys, "Zq\x03");
}

// The pixel of screen cell (column, row)'s middle, in a window whose screen
// stands at `at`, `width` pixels wide (the proportions kept).
std::pair<int, int> CellPixel(int column, int row, int at_x, int at_y, int width) {
  const int height = width * 400 / 720;
  return {at_x + ((column - 1) * 9 + 4) * width / 720, at_y + ((row - 1) * 16 + 8) * height / 400};
}

// The window a person sizes: on a screen smaller than 720 x 400 the window
// fits it with the screen's proportions, in a window made larger the
// screen stands centred at the largest whole scale, and Alt+Enter makes it
// full screen, centred on black; a click lands on the cell under it in
// each.
TEST_F(WindowHostUnderXvfb, ClicksLandOnTheirCellsInAnySizeOfWindow) {
  if (!HaveXvfb()) GTEST_SKIP() << kXvfbRun << " is missing: install Debian's xvfb to run the window host tests";
  struct Case {
    const char* name;
    const char* screen;
    const char* scale;
    const char* resize;
    bool full_screen;
    const char* size;  // the window as made, or resized
    // Where the screen stands, relative to the window's place, and its width.
    int at_x, at_y, width;
  };
  const Case cases[] = {
      {"a screen of 640 x 480", "640x480x24", "0", "", false, "640x355", 0, 0, 640},
      {"a window resized to 900 x 600", "1024x768x24", "1", "900x600", false, "900x600", 90, 100, 720},
      {"a window resized to 1600 x 900", "1600x1000x24", "1", "1600x900", false, "1600x900", 80, 50, 1440},
      {"full screen", "1024x768x24", "1", "", true, "720x400", 0, 0, 720},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    screen_ = c.screen;
    scale_ = c.scale;
    resize_ = c.resize;
    fs::remove(dir_ / "pressed");
    std::string size, pressed;
    const int status = RunAndSignal(SIGTERM, "", [&](const Ready& ready) {
      size = ready.size;
      const pid_t person = fork();
      if (person == 0) {
        FakeInput input;
        if (!input.Open(ready.display, ready.authority)) _exit(3);
        int x = ready.x, y = ready.y;
        if (c.full_screen) {
          input.AltKey("Return");
          int width = 0, height = 0;
          for (int i = 0; i < 200 && width != 1024; ++i) {
            std::this_thread::sleep_for(20ms);
            std::istringstream(ReadFile(dir_ / "geometry")) >> x >> y >> width >> height;
          }
          x += (1024 - 720) / 2, y += (768 - 400) / 2;  // the screen centred on the whole display
        }
        const auto [px, py] = CellPixel(10, 5, x + c.at_x, y + c.at_y, c.width);
        input.ClickAt(px, py);
        input.Close();
        _exit(0);
      }
      EXPECT_EQ(Wait(person), 0) << "no XTEST on the virtual X server";
      for (int i = 0; i < 200 && !fs::exists(dir_ / "pressed"); ++i) std::this_thread::sleep_for(20ms);
      pressed = ReadFile(dir_ / "pressed");
    });
    EXPECT_EQ(status, 128 + SIGTERM) << ReadFile(dir_ / "stderr");
    EXPECT_EQ(size, c.size);
    EXPECT_EQ(pressed, "10,5") << ReadFile(dir_ / "geometry");
  }
}

// What the clipboard of the virtual X server holds, read (while the events
// that serve it are pumped) until it is `wanted` or 10 s have passed.
std::string AwaitClipboard(const std::string& wanted, const std::function<void()>& ask) {
  std::string text;
  for (int i = 0; i < 50 && text != wanted; ++i) {
    ask();
    for (int k = 0; k < 10; ++k) SDL_PumpEvents(), SDL_Delay(10);
    char* held = SDL_GetClipboardText();
    text = held ? held : "";
    SDL_free(held);
  }
  return text;
}

// A clipboard owner of the test's own, an Xlib client answering requests
// for CLIPBOARD as UTF8_STRING: at once or late, whole or in pieces (INCR).
class ClipboardOwner {
 public:
  ~ClipboardOwner() {
    if (display_) x_.close(display_);
    if (x11_) dlclose(x11_);
  }
  // Takes the clipboard with `text`.
  bool Open(const std::string& display, const std::string& text) {
    x11_ = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
    if (!x11_ || !x_.Load(x11_)) return false;
    display_ = x_.open(display.c_str());
    if (!display_) return false;
    x_.set_error_handler([](Display*, XErrorEvent*) { return 0; });  // a requestor gone: nothing to do
    text_ = text;
    clipboard_ = x_.intern(display_, "CLIPBOARD", False);
    utf8_ = x_.intern(display_, "UTF8_STRING", False);
    incr_ = x_.intern(display_, "INCR", False);
    window_ = x_.create(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    x_.set_owner(display_, clipboard_, window_, CurrentTime);
    x_.flush(display_);
    return Owns();
  }
  bool Owns() { return x_.owner(display_, clipboard_) == window_; }

  // Answers the requests that come within for_ms, each after delay_ms, in
  // pieces of `piece` bytes when the text is longer (0: whole); returns
  // once the text has been handed over or for_ms have passed.
  void Serve(int delay_ms, std::size_t piece, int for_ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(for_ms);
    while (std::chrono::steady_clock::now() < end) {
      if (x_.pending(display_) == 0) {
        std::this_thread::sleep_for(5ms);
        continue;
      }
      XEvent event;
      x_.next(display_, &event);
      if (event.type == SelectionRequest) {
        std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
        if (Answer(event.xselectionrequest, piece) && !incr_requestor_) return;
      } else if (event.type == PropertyNotify && incr_requestor_ && event.xproperty.window == incr_requestor_ &&
                 event.xproperty.atom == incr_property_ && event.xproperty.state == PropertyDelete) {
        const std::size_t length = std::min(piece, text_.size() - sent_);
        Put(incr_requestor_, incr_property_, utf8_, 8, text_.data() + sent_, static_cast<int>(length));
        sent_ += length;
        if (length == 0) return;  // the empty piece: the end
      }
    }
  }

 private:
  struct Functions {
    Display* (*open)(const char*);
    int (*close)(Display*);
    Atom (*intern)(Display*, const char*, Bool);
    Window (*create)(Display*, Window, int, int, unsigned, unsigned, unsigned, unsigned long, unsigned long);
    int (*set_owner)(Display*, Atom, Window, Time);
    Window (*owner)(Display*, Atom);
    int (*flush)(Display*);
    int (*pending)(Display*);
    int (*next)(Display*, XEvent*);
    int (*change)(Display*, Window, Atom, Atom, int, int, const unsigned char*, int);
    Status (*send)(Display*, Window, Bool, long, XEvent*);
    int (*select)(Display*, Window, long);
    int (*(*set_error_handler)(int (*)(Display*, XErrorEvent*)))(Display*, XErrorEvent*);
    template <typename F>
    static bool Get(void* library, const char* name, F& f) {
      f = reinterpret_cast<F>(dlsym(library, name));
      return f != nullptr;
    }
    bool Load(void* l) {
      return Get(l, "XOpenDisplay", open) && Get(l, "XCloseDisplay", close) && Get(l, "XInternAtom", intern) &&
             Get(l, "XCreateSimpleWindow", create) && Get(l, "XSetSelectionOwner", set_owner) &&
             Get(l, "XGetSelectionOwner", owner) && Get(l, "XFlush", flush) && Get(l, "XPending", pending) &&
             Get(l, "XNextEvent", next) && Get(l, "XChangeProperty", change) && Get(l, "XSendEvent", send) &&
             Get(l, "XSelectInput", select) && Get(l, "XSetErrorHandler", set_error_handler);
    }
  };

  void Put(Window window, Atom property, Atom type, int format, const void* data, int items) {
    x_.change(display_, window, property, type, format, PropModeReplace, static_cast<const unsigned char*>(data), items);
    x_.flush(display_);
  }

  // True when the request was for the text.
  bool Answer(const XSelectionRequestEvent& request, std::size_t piece) {
    XEvent notice{};
    notice.xselection.type = SelectionNotify;
    notice.xselection.requestor = request.requestor;
    notice.xselection.selection = request.selection;
    notice.xselection.target = request.target;
    notice.xselection.time = request.time;
    notice.xselection.property = request.target == utf8_ ? request.property : None;
    if (request.target == utf8_ && piece > 0 && text_.size() > piece) {
      x_.select(display_, request.requestor, PropertyChangeMask);
      const long size = static_cast<long>(text_.size());
      Put(request.requestor, request.property, incr_, 32, &size, 1);
      incr_requestor_ = request.requestor, incr_property_ = request.property, sent_ = 0;
    } else if (request.target == utf8_) {
      Put(request.requestor, request.property, utf8_, 8, text_.data(), static_cast<int>(text_.size()));
    }
    x_.send(display_, request.requestor, False, 0, &notice);
    x_.flush(display_);
    return request.target == utf8_;
  }

  void* x11_ = nullptr;
  Functions x_{};
  Display* display_ = nullptr;
  std::string text_;
  Atom clipboard_ = None, utf8_ = None, incr_ = None;
  Window window_ = None;
  Window incr_requestor_ = None;
  Atom incr_property_ = None;
  std::size_t sent_ = 0;
};

// The calculator in its window under xvfb-run, and the person at its
// display in a process of its own: the libraries SDL loads keep memory that
// the leak checker would report at this test's exit, and Xlib ends a
// process whose connection breaks. The person, its input open and SDL
// started, leaves with _exit(person(input, display)), reporting through
// files; 3: no XTEST on the server. Returns the person's status; `status`
// is the run's, ended by SIGTERM once the person is done.
int CalculatorUnderXvfb::WithPerson(const std::function<int(FakeInput&, const std::string&)>& person, int& status) {
  int person_status = 1;
  status = 1;
  for (int attempt = 0; attempt < 3 && XvfbRunFailed(status); ++attempt) {
    for (const char* name : {"pid", "display"}) fs::remove(dir_ / name);
    const pid_t runner = StartShell("echo $$ > pid; echo \"$DISPLAY $XAUTHORITY\" > display; exec " +
                                    binary_.string() + " --window --scale 1");
    for (int i = 0; i < 300 && !fs::exists(dir_ / "DISPLAY.SWP"); ++i) std::this_thread::sleep_for(50ms);
    std::this_thread::sleep_for(300ms);  // into the main loop, waiting for events
    std::istringstream pid_text(ReadFile(dir_ / "pid")), display_text(ReadFile(dir_ / "display"));
    pid_t child = 0;
    std::string display, authority;
    if (!(pid_text >> child) || !(display_text >> display >> authority)) {
      status = Wait(runner);
      continue;
    }
    const pid_t at_display = fork();
    if (at_display == 0) {
      FakeInput input;
      if (!input.Open(display, authority)) _exit(3);
      // The pointer over the window (centred on the 1024 x 768 screen) on
      // the body cell 16,6, where no key is; the keyboard goes where it points.
      input.MoveTo((1024 - 720) / 2 + 15 * 9 + 4, (768 - 400) / 2 + 5 * 16 + 8);
      setenv("DISPLAY", display.c_str(), 1);
      if (SDL_Init(SDL_INIT_VIDEO) != 0) _exit(4);
      const int result = person(input, display);
      SDL_Quit();
      input.Close();
      _exit(result);
    }
    person_status = Wait(at_display);
    kill(child, SIGTERM);
    status = Wait(runner);
  }
  return person_status;
}

// Typed keys click the calculator's keys; Ctrl+C copies the display's number
// to the clipboard; Ctrl+V types the clipboard's text key by key.
TEST_F(CalculatorUnderXvfb, TheKeyboardAndTheClipboardWorkTheCalculator) {
  if (!HaveXvfb()) GTEST_SKIP() << kXvfbRun << " is missing: install Debian's xvfb to run the window host tests";
  int status = 1;
  const int person_status = WithPerson([&](FakeInput& input, const std::string&) {
    input.Type({"1", "2", "period", "5", "KP_Add", "3", "Return"});
    WriteFile(dir_ / "copied", AwaitClipboard("15.5", [&] { input.Type({"c"}, true); }));
    SDL_SetClipboardText("7*6=");
    input.Type({"v"}, true);
    WriteFile(dir_ / "pasted", AwaitClipboard("42.", [&] { input.Type({"c"}, true); }));
    return 0;
  }, status);
  if (person_status == 3) GTEST_SKIP() << "no XTEST on the virtual X server";
  ASSERT_EQ(person_status, 0) << "SDL could not reach the display";
  EXPECT_EQ(ReadFile(dir_ / "copied"), "15.5") << "typed keys, then Ctrl+C";
  EXPECT_EQ(ReadFile(dir_ / "pasted"), "42.") << "a paste of 7*6=, then Ctrl+C" << ReadFile(dir_ / "stderr");
  EXPECT_EQ(status, 128 + SIGTERM) << ReadFile(dir_ / "stderr");
  EXPECT_FALSE(fs::exists(dir_ / "DISPLAY.SWP"));
}

// Ctrl+V reads the clipboard without taking it: a long text its owner hands
// over in pieces is typed whole; an owner that answers too late is given
// up, its clipboard still its own and nothing typed, with the notice.
TEST_F(CalculatorUnderXvfb, APasteReadsTheClipboardInPiecesAndNeverTakesIt) {
  if (!HaveXvfb()) GTEST_SKIP() << kXvfbRun << " is missing: install Debian's xvfb to run the window host tests";
  std::string sum;
  for (int i = 0; i < 300; ++i) sum += "1+";
  sum += "\n";
  int status = 1;
  const int person_status = WithPerson([&](FakeInput& input, const std::string& display) {
    {
      ClipboardOwner owner;
      if (!owner.Open(display, sum)) return 5;
      input.Type({"v"}, true);
      owner.Serve(0, 250, 10000);
    }
    WriteFile(dir_ / "pieces", AwaitClipboard("300.", [&] { input.Type({"c"}, true); }));
    ClipboardOwner late;
    if (!late.Open(display, "9")) return 5;
    input.Type({"v"}, true);
    late.Serve(kXClipboardWaitMs + 1500, 0, kXClipboardWaitMs + 2000);
    WriteFile(dir_ / "still owned", late.Owns() ? "yes" : "no");
    WriteFile(dir_ / "late", AwaitClipboard("300.", [&] { input.Type({"c"}, true); }));
    return 0;
  }, status);
  if (person_status == 3) GTEST_SKIP() << "no XTEST on the virtual X server";
  ASSERT_EQ(person_status, 0);
  EXPECT_EQ(ReadFile(dir_ / "pieces"), "300.") << "601 bytes in pieces of 250";
  EXPECT_EQ(ReadFile(dir_ / "still owned"), "yes") << "the late owner keeps its clipboard";
  EXPECT_EQ(ReadFile(dir_ / "late"), "300.") << "nothing typed from the late owner";
  EXPECT_EQ(status, 128 + SIGTERM);
  EXPECT_NE(ReadFile(dir_ / "stderr").find("a paste was not typed: the clipboard's owner did not hand it over in time"),
            std::string::npos)
      << ReadFile(dir_ / "stderr");
}

// Without a display the one line says which setting is missing or names the
// display that cannot be opened; no line of the libraries SDL tries comes
// before it (Wayland's complaint about XDG_RUNTIME_DIR, unset here).
TEST_F(WindowHostUnderXvfb, WithoutADisplayFailsClearlyWithStatusTwo) {
  struct Case {
    std::vector<std::string> env;
    const char* reason;
  };
  const Case cases[] = {
      {{}, "DISPLAY (or WAYLAND_DISPLAY) is unset"},
      {{"SDL_VIDEODRIVER=x11"}, "DISPLAY (or WAYLAND_DISPLAY) is unset"},
      {{"DISPLAY=:12345"}, "DISPLAY=:12345 cannot be opened"},
      {{"WAYLAND_DISPLAY=tabulon-none"}, "WAYLAND_DISPLAY=tabulon-none cannot be opened"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    no_display_env_ = c.env;
    EXPECT_EQ(Wait(Start("", false)), 2);
    const std::string message = ReadFile(dir_ / "stderr");
    EXPECT_EQ(message.rfind(std::string("tabulon: no display for the window: ") + c.reason + ";", 0), 0u) << message;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    EXPECT_FALSE(fs::exists(dir_ / "ready")) << "the program never started";
  }
}

}  // namespace
}  // namespace tabulon::host
