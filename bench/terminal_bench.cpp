// The terminal host's costs, with the calculator itself:
//   BM_DigitClicks   one run of the calculator in-process: clicks alternate
//                    between the keys 7 and 8; for each, the bytes of the
//                    frame it causes and the time from the mouse reports'
//                    arrival (before decoding) to the end of the frame's
//                    write, next to the bytes of a full repaint of the same
//                    screen (counters: click_bytes, repaint_bytes,
//                    latency_median_us, latency_p99_us), and the bytes of
//                    the same frames in 256 colours (click_bytes_256,
//                    repaint_bytes_256). The calculator runs once: a second
//                    run in the same process is not supported by its start.
//   BM_RenderClickDiff  the renderer alone on a 33-cell change.
//   BM_IdleCpu       the tabulon executable idle under a pseudo-terminal:
//                    its CPU time over 5 s of wall time (counter: cpu_percent).
//   BM_HoverCpu      the same while the mouse moves over the keypad, 100
//                    motion reports a second (counter: cpu_percent).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "calc/program/calculator.h"
#include "host/core/host.h"
#include "host/terminal/terminal_bridge.h"
#include "host/terminal/terminal_input.h"
#include "platform/input.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/runtime.h"

namespace {

using namespace tabulon;
using Clock = std::chrono::steady_clock;

constexpr int kClicks = 400;

struct ClickRun {
  host::TerminalBridge bridge;     // 24-bit colour: bytes and latency
  host::TerminalBridge bridge256;  // the same screens in 256 colours: bytes
  host::TerminalInputReader reader;
  int null_fd = -1;
  int frames = 0, clicks_sent = 0;
  int key_column[3] = {0, 0, 0}, key_row[3] = {0, 0, 0};  // 1-based cells of 7, 8 and C
  int last_key = -1, previous_key = -1;
  Clock::time_point sent{};
  std::size_t repaint_bytes = 0, repaint_bytes_256 = 0;
  std::vector<std::size_t> click_bytes, click_bytes_256;
  std::vector<double> latency_us;
};
ClickRun run;

// 7 8 7 8 ... then C, so that the display keeps changing: a frame counts
// when its click and the one before it were digits.
constexpr int kSeven = 0, kEight = 1, kClear = 2;
constexpr int kPattern[] = {kSeven, kEight, kSeven, kEight, kSeven, kEight, kSeven, kEight, kClear};
constexpr int kPatternLength = sizeof(kPattern) / sizeof(kPattern[0]);

// Finds `label` in video memory; `offset` is the key's column within it.
bool FindKey(const std::string& label, int offset, int key) {
  const std::uint8_t* page = platform::ColorTextPage();
  for (int row = 1; row <= platform::kScreenRows; ++row) {
    std::string text;
    for (int column = 1; column <= platform::kScreenColumns; ++column)
      text += static_cast<char>(page[platform::TextCellOffset(column, row)]);
    const std::size_t at = text.find(label);
    if (at == std::string::npos) continue;
    run.key_row[key] = row;
    run.key_column[key] = static_cast<int>(at) + 1 + offset;
    return true;
  }
  return false;
}

bool FindKeys() {
  return FindKey("7    8    9", 0, kSeven) && FindKey("7    8    9", 5, kEight) && FindKey("C     M+", 0, kClear);
}

std::string ClickReport(int column, int row) {
  const std::string where = std::to_string(column) + ";" + std::to_string(row);
  return "\x1b[<0;" + where + "M\x1b[<0;" + where + "m";
}

// Feeds the terminal's bytes for a click, as the host does on their arrival.
void SendClick(int key) {
  run.previous_key = run.last_key;
  run.last_key = key;
  run.sent = Clock::now();
  const std::string bytes = ClickReport(run.key_column[key] + run.bridge.renderer.origin_x,
                                        run.key_row[key] + run.bridge.renderer.origin_y);
  std::vector<host::TerminalEvent> events;
  host::FeedTerminalInput(run.reader, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), 0, events);
  host::PostTerminalEvents(run.bridge, events);
}

bool IsDigit(int key) { return key == kSeven || key == kEight; }

void BenchPump(bool) {
  std::string frame;
  host::BuildFrame(run.bridge, frame);
  if (!frame.empty() && ::write(run.null_fd, frame.data(), frame.size()) < 0) std::perror("write");
  const Clock::time_point written = Clock::now();
  std::string frame256;
  host::BuildFrame(run.bridge256, frame256);
  if (run.frames++ == 0) {
    run.repaint_bytes = frame.size();
    run.repaint_bytes_256 = frame256.size();
    if (!FindKeys()) return platform::RequestProgramEnd();
  } else if (!frame.empty() && IsDigit(run.last_key) && IsDigit(run.previous_key)) {
    run.click_bytes.push_back(frame.size());
    run.click_bytes_256.push_back(frame256.size());
    run.latency_us.push_back(std::chrono::duration<double, std::micro>(written - run.sent).count());
  }
  if (run.clicks_sent == kClicks) return platform::RequestProgramEnd();
  SendClick(kPattern[run.clicks_sent++ % kPatternLength]);
}

template <class T>
T Percentile(std::vector<T> values, double fraction) {
  if (values.empty()) return T{};
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1))];
}

void BM_DigitClicks(benchmark::State& state) {
  std::string font_error;
  for (auto _ : state) {
    run = ClickRun{};
    run.null_fd = ::open("/dev/null", O_WRONLY);
    host::LoadStandardFont(font_error);
    run.bridge.color_mode = host::ColorMode::kTrueColor;
    run.bridge256.color_mode = host::ColorMode::kXterm256;
    host::PlaceScreen(run.bridge256.renderer, 80, 25);
    host::PlaceScreen(run.bridge.renderer, 80, 25);
    platform::ResetMachine();
    platform::SetInputPump(BenchPump);
    platform::RunProgram(RunCalculator);
    platform::SetInputPump(nullptr);
    ::close(run.null_fd);
  }
  if (run.click_bytes.empty()) {
    state.SkipWithError("no click frames (keys not found?)");
    return;
  }
  state.counters["repaint_bytes"] = static_cast<double>(run.repaint_bytes);
  state.counters["click_bytes"] = static_cast<double>(Percentile(run.click_bytes, 0.5));
  state.counters["click_bytes_max"] = static_cast<double>(Percentile(run.click_bytes, 1.0));
  state.counters["latency_median_us"] = Percentile(run.latency_us, 0.5);
  state.counters["latency_p99_us"] = Percentile(run.latency_us, 0.99);
  state.counters["clicks"] = static_cast<double>(run.click_bytes.size());
  state.counters["repaint_bytes_256"] = static_cast<double>(run.repaint_bytes_256);
  state.counters["click_bytes_256"] = static_cast<double>(Percentile(run.click_bytes_256, 0.5));
}
BENCHMARK(BM_DigitClicks)->Iterations(1)->Unit(benchmark::kMillisecond);

// Two screens 33 cells apart (two 15-cell buttons swapping colours, two
// display cells, the pointer's cell), rendered alternately.
void BM_RenderClickDiff(benchmark::State& state) {
  host::ScreenImage a;
  for (auto& row : a.cells)
    for (host::TerminalCell& cell : row) cell = {U'.', host::kRgbColor | 0xAAAAAA, host::kRgbColor | 0x0000AA, false};
  host::ScreenImage b = a;
  for (int r = 6; r < 9; ++r)
    for (int c = 0; c < 5; ++c) {
      b.cells[r][28 + c].bg = host::kRgbColor | 0x55FF55;
      a.cells[r][33 + c].bg = host::kRgbColor | 0x55FF55;
    }
  b.cells[2][42].glyph = U'7', b.cells[2][43].glyph = U'8', b.cells[7][35].fg = host::kRgbColor | 0;
  host::RendererState renderer;
  host::PlaceScreen(renderer, 80, 25);
  std::string out;
  host::RenderFrame(renderer, a, {}, out);
  out.clear();
  host::RenderFrame(renderer, b, {}, out);
  state.counters["bytes"] = static_cast<double>(out.size());  // a to b
  bool flip = false;
  for (auto _ : state) {
    out.clear();
    host::RenderFrame(renderer, flip ? b : a, {}, out);
    flip = !flip;
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_RenderClickDiff);

// The CPU ticks (user + system) of a process, from /proc.
long CpuTicks(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return utime + stime;
}

void Drain(int fd, int timeout_ms) {
  struct pollfd p = {fd, POLLIN, 0};
  char bytes[8192];
  while (::poll(&p, 1, timeout_ms) > 0 && ::read(fd, bytes, sizeof(bytes)) > 0) timeout_ms = 0;
}

// The tabulon executable beside this benchmark's folder.
std::string TabulonPath() {
  char self[4096] = {};
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof(self) - 1);
  std::string path(self, n > 0 ? static_cast<std::size_t>(n) : 0);
  path.erase(path.find_last_of('/') + 1);
  return path + "../tabulon";
}

// The program's CPU share over 5 s, with `moves_per_second` motion reports
// sent along row 10 meanwhile (0: idle).
void MeasureCpu(benchmark::State& state, int moves_per_second) {
  const std::string program = TabulonPath();
  for (auto _ : state) {
    char directory[] = "/tmp/tabulon-idle-XXXXXX";
    if (!::mkdtemp(directory)) return state.SkipWithError("no scratch directory");
    struct winsize size {};
    size.ws_col = 80, size.ws_row = 25;
    int master = -1;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
      if (::chdir(directory) != 0) ::_exit(126);
      ::setenv("TERM", "xterm-256color", 1);
      ::setenv("LC_ALL", "C.UTF-8", 1);  // no charset question: the same start in any environment
      ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    Drain(master, 1000);  // start-up and the first frame
    const long before = CpuTicks(pid);
    const auto start = Clock::now();
    const int ticks = moves_per_second > 0 ? 5 * moves_per_second : 50;  // 5 s, reading whatever comes
    for (int i = 0; i < ticks; ++i) {
      if (moves_per_second > 0) {
        const std::string report = "\x1b[<35;" + std::to_string(20 + i % 40) + ";10M";
        if (::write(master, report.data(), report.size()) < 0) break;
      }
      const auto next = start + std::chrono::milliseconds(5000 * (i + 1) / ticks);
      for (auto now = Clock::now(); now < next; now = Clock::now())
        Drain(master, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count()) + 1);
    }
    const long after = CpuTicks(pid);
    const double wall_s = std::chrono::duration<double>(Clock::now() - start).count();
    ::kill(pid, SIGTERM);
    Drain(master, 500);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(master);
    ::unlink((std::string(directory) + "/DISPLAY.SWP").c_str());
    ::rmdir(directory);
    if (before < 0 || after < 0) return state.SkipWithError("cannot read the program's CPU time");
    const double cpu_s = static_cast<double>(after - before) / static_cast<double>(::sysconf(_SC_CLK_TCK));
    state.counters["cpu_percent"] = 100.0 * cpu_s / wall_s;
    state.counters["exit_status"] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
}
void BM_IdleCpu(benchmark::State& state) { MeasureCpu(state, 0); }
BENCHMARK(BM_IdleCpu)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HoverCpu(benchmark::State& state) { MeasureCpu(state, 100); }
BENCHMARK(BM_HoverCpu)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
