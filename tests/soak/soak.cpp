// The soak: a long run of random clicks through a whole program under the
// headless platform, in one process, with every session check of
// tests/reliability/session.h at every event. When the program ends itself
// (its off key, "Shut Program") a new session starts; the clicks count
// across sessions.
//
//   tabulon_soak [--program calculator|gallery] [--clicks N] [--seed S]
//
// It prints the clicks, sessions, events, the run-time heap's peak bytes and
// blocks, the process's resident size and open files at each tenth of the
// run, and fails (status 1) on a failed check, an exit status other than 0,
// a heap that holds more at the end of the run than in its first tenth,
// more open files at the end than after the first tenth, or (in a
// build without AddressSanitizer, whose quarantine grows by design) a
// resident size that grew by more than kRssSlackKib after the first tenth.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

#include "calc/engine.h"
#include "calc/program/calculator.h"
#include "calc/program/key_script.h"
#include "gallery/gallery.h"
#include "platform/memory.h"
#include "tests/reliability/session.h"
#include "tests/support/scratch_dir.h"

#if defined(__SANITIZE_ADDRESS__)
#define TABULON_SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TABULON_SOAK_ASAN 1
#endif
#endif

namespace tabulon::soak {
namespace {

using platform::MouseButton;
using reliability::MoveTo;
using reliability::Press;
using reliability::Release;

constexpr long kRssSlackKib = 4096;

struct Program {
  const char* name;
  reliability::ProgramEntry entry;
  reliability::SessionCheck check;
  void (*click)();  // queues one click's events
};

struct Soak {
  reliability::Random random{1};
  long clicks_wanted = 0;
  long clicks = 0;
  const Program* program = nullptr;
  platform::InputEvent queued[12];
  int queued_count = 0, queued_next = 0;
};
Soak soak;

void Queue(const platform::InputEvent& event) { soak.queued[soak.queued_count++] = event; }

void QueueClick(int column, int row, MouseButton button = MouseButton::kLeft) {
  Queue(MoveTo(column, row));
  Queue(Press(button));
  Queue(Release(button));
}

void QueueDrag(int c1, int r1, int c2, int r2) {
  Queue(MoveTo(c1, r1));
  Queue(Press(MouseButton::kLeft));
  Queue(MoveTo(c2, r2));
  Queue(Release(MouseButton::kLeft));
}

int RandomColumn() { return 1 + soak.random.Below(platform::kScreenColumns); }
int RandomRow() { return 1 + soak.random.Below(platform::kScreenRows); }

// Mostly keys other than OFF (so that sessions run long and the engine sees
// long sequences), some clicks anywhere (OFF and the option boxes among
// them), a few title drags there and back, and right clicks that open the
// program menu followed by a click anywhere (restart, shut, information).
void CalculatorClick() {
  const int roll = soak.random.Below(1000);
  if (roll < 850) {
    const KeyRecord* key = &kKeys[soak.random.Below(static_cast<int>(kKeyCount))];
    if (key->code == kKeyOff) key = &kKeys[0];
    int column = 0, row = 0;
    KeyClickCell(key->code, column, row);
    QueueClick(column, row);
  } else if (roll < 965) {
    QueueClick(RandomColumn(), RandomRow());
  } else if (roll < 985) {
    const int dx = soak.random.Below(31), dy = soak.random.Below(4);
    QueueDrag(10, 1, 10 + dx, 1 + dy);
    QueueDrag(10 + dx, 1 + dy, 10, 1);
  } else {
    QueueClick(RandomColumn(), RandomRow(), MouseButton::kRight);
    Queue(MoveTo(RandomColumn(), RandomRow()));
    Queue(Press(MouseButton::kLeft));
    Queue(Release(MouseButton::kLeft));
  }
}

// Keys an input line edits with, as the BIOS gives them.
struct BiosKey {
  std::uint8_t scan, ch;
};
constexpr BiosKey kEditKeys[] = {
    {28, 13}, {1, 27}, {14, 8}, {83, 0}, {71, 0}, {79, 0}, {75, 0}, {77, 0}, {72, 0}, {80, 0},
    {30, 'a'}, {48, 'b'}, {2, '1'}, {57, ' '}, {71, '7'}, {83, '.'},
};
// Where the gallery's build places its widgets (as in its fuzzer).
constexpr int kGalleryCells[][2] = {
    {4, 6},   {13, 6},  {22, 6},  {4, 9},   {4, 10},  {4, 12},  {4, 13},  {4, 14},  {12, 16}, {30, 16},
    {12, 17}, {12, 18}, {40, 18}, {26, 10}, {26, 12}, {26, 14}, {10, 20}, {31, 20}, {20, 20}, {10, 22},
    {31, 22}, {60, 5},  {60, 10}, {52, 23}, {78, 23}, {65, 23},
};

// Mostly widgets, each click followed by a key or two (an input line being
// edited takes them; otherwise they wait in the key buffer or are dropped
// when it is full), some clicks anywhere, and right clicks for the program
// menu or, while a line is edited, the clipboard menu.
void GalleryClick() {
  const int roll = soak.random.Below(1000);
  if (roll < 800) {
    const auto& cell = kGalleryCells[soak.random.Below(sizeof kGalleryCells / sizeof kGalleryCells[0])];
    QueueClick(cell[0], cell[1]);
  } else if (roll < 980) {
    QueueClick(RandomColumn(), RandomRow());
  } else {
    QueueClick(RandomColumn(), RandomRow(), MouseButton::kRight);
    Queue(MoveTo(RandomColumn(), RandomRow()));
    Queue(Press(MouseButton::kLeft));
    Queue(Release(MouseButton::kLeft));
  }
  for (int n = soak.random.Below(3); n > 0; --n) {
    const BiosKey& key = kEditKeys[soak.random.Below(sizeof kEditKeys / sizeof kEditKeys[0])];
    Queue(reliability::Key(key.scan, key.ch));
  }
}

const Program kPrograms[] = {
    {"calculator", RunCalculator, reliability::CheckCalculator, CalculatorClick},
    {"gallery", RunGallery, reliability::CheckGallery, GalleryClick},
};

bool NextEvent(platform::InputEvent& event) {
  if (soak.queued_next == soak.queued_count) {
    if (soak.clicks >= soak.clicks_wanted) return false;
    soak.queued_count = soak.queued_next = 0;
    soak.program->click();
    ++soak.clicks;
  }
  event = soak.queued[soak.queued_next++];
  return true;
}

long ResidentKib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

// Open file descriptors (a leaked DISPLAY.SWP handle a session would show here).
long OpenFiles() {
  long count = 0;
  std::error_code error;
  for (auto it = std::filesystem::directory_iterator("/proc/self/fd", error);
       !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    ++count;
  }
  return count;
}

long PeakResidentKib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

struct Totals {
  long sessions = 0;
  std::size_t events = 0;
  std::size_t peak_bytes = 0, peak_blocks = 0;
  std::size_t first_tenth_bytes = 0, first_tenth_blocks = 0;
  long rss_after_first_tenth = -1, rss_last = -1;
  long files_after_first_tenth = -1, files_last = -1;
};

int Fail(const std::string& what) {
  std::fprintf(stderr, "soak failed after %ld clicks: %s\n", soak.clicks, what.c_str());
  return 1;
}

// Adds one session to the totals; the failure it ended with, or "".
std::string Account(Totals& t, const reliability::SessionResult& r) {
  ++t.sessions;
  t.events += r.steps;
  t.peak_bytes = std::max(t.peak_bytes, r.peak_heap_bytes);
  t.peak_blocks = std::max(t.peak_blocks, r.peak_heap_blocks);
  if (!r.failure.empty()) return r.failure;
  if (r.exit_status != 0) return "exit status " + std::to_string(r.exit_status) + "\n" + r.end_text;
  if (r.swap_file_left) return "DISPLAY.SWP left after a normal end";
  return "";
}

// The figures at a tenth of the run; the first one is the baseline.
void Checkpoint(Totals& t, const Program& program) {
  t.rss_last = ResidentKib();
  t.files_last = OpenFiles();
  if (t.rss_after_first_tenth < 0) {
    t.rss_after_first_tenth = t.rss_last;
    t.files_after_first_tenth = t.files_last;
    t.first_tenth_bytes = t.peak_bytes;
    t.first_tenth_blocks = t.peak_blocks;
  }
  std::printf("%-10s %9ld clicks  %6ld sessions  heap peak %zu bytes in %zu blocks  resident %ld KiB  %ld files\n",
              program.name, soak.clicks, t.sessions, t.peak_bytes, t.peak_blocks, t.rss_last, t.files_last);
  std::fflush(stdout);
}

// Whether memory and files stayed flat after the first tenth; "" when they did.
std::string Growth(const Totals& t) {
  if (t.peak_bytes > t.first_tenth_bytes || t.peak_blocks > t.first_tenth_blocks) {
    return "the heap grew after the first tenth of the run";
  }
  if (t.files_last > t.files_after_first_tenth) return "open files grew after the first tenth of the run";
#ifndef TABULON_SOAK_ASAN
  if (t.rss_last - t.rss_after_first_tenth > kRssSlackKib) {
    return "resident size grew from " + std::to_string(t.rss_after_first_tenth) + " to " +
           std::to_string(t.rss_last) + " KiB";
  }
#endif
  return "";
}

int Run(const Program& program, long clicks, std::uint64_t seed) {
  soak = Soak{};
  soak.random.state = seed;
  soak.program = &program;
  Totals t;
  long next_report = clicks / 10;
  const auto start = std::chrono::steady_clock::now();
  reliability::SessionOptions options;
  options.check = program.check;
  while (soak.clicks < clicks) {
    soak.clicks_wanted = std::min(clicks, next_report);
    const std::string failed = Account(t, reliability::RunSession(program.entry, NextEvent, options));
    if (!failed.empty()) return Fail(failed);
    if (soak.clicks < next_report) continue;
    Checkpoint(t, program);
    next_report += std::max(1L, clicks / 10);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%-10s done: %ld clicks, %zu events, %ld sessions in %.1f s; heap peak %zu bytes in %zu blocks; "
              "peak resident %ld KiB\n",
              program.name, soak.clicks, t.events, t.sessions, seconds, t.peak_bytes, t.peak_blocks, PeakResidentKib());
  const std::string grown = Growth(t);
  return grown.empty() ? 0 : Fail(grown);
}

}  // namespace
}  // namespace tabulon::soak

int main(int argc, char** argv) {
  using namespace tabulon::soak;
  std::string name = "calculator";
  long clicks = 1000000;
  std::uint64_t seed = 1;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--program") == 0) name = argv[i + 1];
    else if (std::strcmp(argv[i], "--clicks") == 0) clicks = std::atol(argv[i + 1]);
    else if (std::strcmp(argv[i], "--seed") == 0) seed = std::strtoull(argv[i + 1], nullptr, 10);
  }
  const Program* program = nullptr;
  for (const Program& p : kPrograms) {
    if (name == p.name) program = &p;
  }
  if (program == nullptr || clicks < 1) {
    std::fprintf(stderr, "usage: tabulon_soak [--program calculator|gallery] [--clicks N] [--seed S]\n");
    return 2;
  }
  // The program makes DISPLAY.SWP in its current directory: a scratch one.
  std::optional<tabulon::support::ScratchDir> scratch;
  try {
    scratch.emplace();
  } catch (const std::runtime_error&) {
    return 2;
  }
  return Run(*program, clicks, seed);
}
