// The VGA renderer's cost: one full 720 x 400 frame next to a plain memset
// of the same 720 x 400 x 4 bytes, one changed cell row, the per-poll
// capture and comparison the window host makes, and a screenshot's PNG.
// Last, when xvfb-run and the tabulon program are there, the CPU that the
// calculator in its window uses over 5 s of wall time, idle and while the
// mouse moves over it at 100 moves a second (the X server's XTEST, through
// Xlib loaded at run time).
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "host/core/host.h"
#include "host/vga/screenshot.h"
#include "host/vga/vga_render.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/mouse.h"
#include "platform/registers.h"
#include "platform/video.h"

namespace {

using namespace tabulon;
using host::kScreenHeight;
using host::kScreenWidth;

constexpr std::size_t kPixels = static_cast<std::size_t>(kScreenWidth) * kScreenHeight;

// A busy screen: every cell a different character and attribute, a font
// with every bit pattern, blinking off, the pointer shown.
void BusyMachine() {
  platform::ResetMachine();
  std::uint8_t font[platform::kFontChars][platform::kGlyphRows];
  for (int ch = 0; ch < platform::kFontChars; ++ch)
    for (int row = 0; row < platform::kGlyphRows; ++row) font[ch][row] = static_cast<std::uint8_t>(ch * 7 + row * 31);
  platform::InstallStandardFont(font);
  platform::ResetMachine();
  std::uint8_t* page = platform::ColorTextPage();
  for (std::size_t i = 0; i < platform::kTextPageBytes; i += 2) {
    page[i] = static_cast<std::uint8_t>(i / 2);
    page[i + 1] = static_cast<std::uint8_t>(i * 13 / 2);
  }
  platform::SetBlink(false);  // bright backgrounds
  platform::RegisterRecord regs;
  regs.AX = 1;
  platform::Interrupt(0x33, regs);
}

void BM_RenderFullFrame(benchmark::State& state) {
  BusyMachine();
  host::ScreenState screen;
  host::CaptureScreen(screen);
  std::vector<std::uint32_t> pixels(kPixels);
  for (auto _ : state) {
    host::RenderScreen(screen, host::BlinkPhase{}, pixels.data(), kScreenWidth);
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPixels * 4));
}
BENCHMARK(BM_RenderFullFrame);

void BM_MemsetFrame(benchmark::State& state) {
  std::vector<std::uint32_t> pixels(kPixels);
  int value = 0;
  for (auto _ : state) {
    std::memset(pixels.data(), ++value, kPixels * 4);
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPixels * 4));
}
BENCHMARK(BM_MemsetFrame);

// A click's typical redraw: one cell row.
void BM_RenderOneRow(benchmark::State& state) {
  BusyMachine();
  host::ScreenState screen;
  host::CaptureScreen(screen);
  std::vector<std::uint32_t> pixels(kPixels);
  for (auto _ : state) {
    host::RenderScreen(screen, host::BlinkPhase{}, pixels.data(), kScreenWidth, 1u << 12);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RenderOneRow);

// What every pump call of the window host costs before it decides that
// nothing changed.
void BM_CaptureAndCompare(benchmark::State& state) {
  BusyMachine();
  host::ScreenState shown, current;
  host::CaptureScreen(shown);
  for (auto _ : state) {
    host::CaptureScreen(current);
    benchmark::DoNotOptimize(host::ChangedRows(shown, current));
  }
}
BENCHMARK(BM_CaptureAndCompare);

void BM_WriteScreenshot(benchmark::State& state) {
  BusyMachine();
  const std::string path = "/tmp/tabulon-render-bench-" + std::to_string(getpid()) + ".png";
  std::string error;
  for (auto _ : state) {
    if (!host::WriteScreenshot(path, error)) {
      state.SkipWithError(error.c_str());
      break;
    }
  }
  unlink(path.c_str());
}
BENCHMARK(BM_WriteScreenshot)->Unit(benchmark::kMillisecond);

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Nanoseconds of CPU that all threads of a process have used.
double CpuNanoseconds(pid_t pid) {
  double total = 0;
  std::error_code error;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream in(task.path() / "schedstat");
    double ns = 0;
    if (in >> ns) total += ns;
  }
  return total;
}

// Starts `tabulon --window` under xvfb-run in `dir`; its process id is
// written to dir/pid, its display and X authority to dir/display.
pid_t StartCalculatorWindow(const fs::path& dir, const fs::path& tabulon) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (chdir(dir.c_str()) != 0) _exit(127);
  const std::string command = "echo $$ > pid; echo \"$DISPLAY $XAUTHORITY\" > display; exec " + tabulon.string() +
                              " --window > /dev/null 2>&1";
  execl("/usr/bin/xvfb-run", "xvfb-run", "-a", "-s", "-screen 0 1024x768x24 -nolisten tcp", "/bin/sh", "-c",
        command.c_str(), static_cast<char*>(nullptr));
  _exit(127);
}

// The pointer of an X server moved as a person moves it (XTEST).
class FakeMotion {
 public:
  explicit FakeMotion(const fs::path& dir) {
    std::string display, authority;
    std::ifstream(dir / "display") >> display >> authority;
    if (!authority.empty()) setenv("XAUTHORITY", authority.c_str(), 1);
    x11_ = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    xtst_ = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!x11_ || !xtst_) return;
    open_ = reinterpret_cast<void* (*)(const char*)>(dlsym(x11_, "XOpenDisplay"));
    close_ = reinterpret_cast<int (*)(void*)>(dlsym(x11_, "XCloseDisplay"));
    flush_ = reinterpret_cast<int (*)(void*)>(dlsym(x11_, "XFlush"));
    motion_ = reinterpret_cast<int (*)(void*, int, int, int, unsigned long)>(dlsym(xtst_, "XTestFakeMotionEvent"));
    if (open_ && close_ && flush_ && motion_) display_ = open_(display.c_str());
  }
  ~FakeMotion() { Close(); }
  // Before the server goes: Xlib ends the process on a connection lost.
  void Close() {
    if (display_) close_(display_);
    if (xtst_) dlclose(xtst_);
    if (x11_) dlclose(x11_);
    display_ = xtst_ = x11_ = nullptr;
  }
  bool ready() const { return display_ != nullptr; }
  void MoveTo(int x, int y) {
    motion_(display_, -1, x, y, 0);
    flush_(display_);
  }

 private:
  void* x11_ = nullptr;
  void* xtst_ = nullptr;
  void* display_ = nullptr;
  void* (*open_)(const char*) = nullptr;
  int (*close_)(void*) = nullptr;
  int (*flush_)(void*) = nullptr;
  int (*motion_)(void*, int, int, int, unsigned long) = nullptr;
};

// The calculator's CPU share over 5 s in its window, with `moves_per_second`
// pointer moves along a line across it meanwhile, each to another cell (0:
// idle).
void MeasureWindowCpu(benchmark::State& state, int moves_per_second) {
  const fs::path tabulon = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "tabulon";
  if (access("/usr/bin/xvfb-run", X_OK) != 0 || !fs::exists(tabulon)) {
    state.SkipWithError("needs /usr/bin/xvfb-run and the tabulon program beside bench/");
    return;
  }
  char pattern[] = "/tmp/tabulon-idle-XXXXXX";
  const fs::path dir = mkdtemp(pattern);
  const pid_t runner = StartCalculatorWindow(dir, tabulon);
  for (int i = 0; i < 200 && !fs::exists(dir / "DISPLAY.SWP"); ++i) std::this_thread::sleep_for(50ms);
  std::this_thread::sleep_for(1s);  // past start-up, into the main loop's wait
  pid_t calculator = 0;
  std::ifstream(dir / "pid") >> calculator;
  FakeMotion mouse(dir);
  const char* failure = calculator <= 0 || !fs::exists(dir / "DISPLAY.SWP") ? "the calculator did not start in its window"
                        : moves_per_second > 0 && !mouse.ready()           ? "no XTEST on the X server (libXtst)"
                                                                           : nullptr;
  if (failure) {
    state.SkipWithError(failure);
    mouse.Close();
    if (calculator > 0) kill(calculator, SIGTERM);
    kill(runner, SIGTERM);
    waitpid(runner, nullptr, 0);
    fs::remove_all(dir);
    return;
  }
  double percent = -1;
  for (auto _ : state) {
    const double before = CpuNanoseconds(calculator);
    const auto start = std::chrono::steady_clock::now();
    const int ticks = moves_per_second > 0 ? 5 * moves_per_second : 1;
    for (int i = 0; i < ticks; ++i) {
      // The window is centred on the 1024 x 768 screen; 9 pixels a cell.
      if (moves_per_second > 0) mouse.MoveTo(200 + 9 * (i % 40), 384);
      std::this_thread::sleep_until(start + std::chrono::milliseconds(5000 * (i + 1) / ticks));
    }
    const double wall = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    percent = (CpuNanoseconds(calculator) - before) * 100 / wall;
  }
  mouse.Close();
  kill(calculator, SIGTERM);
  waitpid(runner, nullptr, 0);
  fs::remove_all(dir);
  state.counters["cpu_percent"] = percent;
}

void BM_WindowIdleCpu(benchmark::State& state) { MeasureWindowCpu(state, 0); }
BENCHMARK(BM_WindowIdleCpu)->Iterations(1)->Unit(benchmark::kSecond);

void BM_WindowHoverCpu(benchmark::State& state) { MeasureWindowCpu(state, 100); }
BENCHMARK(BM_WindowHoverCpu)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
