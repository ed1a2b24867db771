// Heap exhaustion at every allocation of a calculator session (and of a
// gallery session): each run whose N-th heap request is refused ends with
// the fault reporter's exact two lines and exit code 203, having written
// nothing outside the text page; and the real executable does the same
// under a heap limit.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calc/program/calculator.h"
#include "gallery/gallery.h"
#include "platform/runtime.h"
#include "tests/reliability/run_program.h"
#include "tests/support/scratch_dir.h"
#include "tests/reliability/scripted.h"

namespace tabulon::reliability {
namespace {

// "Fault 203 intercepted at memory location XXXX:XXXX", "Heap overflow error",
// and nothing else on the screen.
bool IsHeapReport(const std::string& text) {
  const std::string head = "Fault 203 intercepted at memory location ";
  const std::string tail = "\nHeap overflow error\n";
  if (text.size() != head.size() + 9 + tail.size()) return false;
  if (text.compare(0, head.size(), head) != 0 || text.compare(head.size() + 9, tail.size(), tail) != 0) return false;
  const std::string address = text.substr(head.size(), 9);
  for (std::size_t i = 0; i < address.size(); ++i) {
    const char c = address[i];
    const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
    if (i == 4 ? c != ':' : !hex) return false;
  }
  return true;
}

// The gallery's build allocates every kind of record, its paged list and
// an input line's edit the most.
std::vector<platform::InputEvent> GalleryTour() {
  std::vector<platform::InputEvent> e;
  AddClick(e, 78, 23);  // the paged list's next page
  AddClick(e, 12, 17);  // an input line
  e.push_back(Key(44, 'Z'));
  e.push_back(Key(28, 13));
  AddClick(e, 40, 10, platform::MouseButton::kRight);
  AddClick(e, 45, 12);  // Show Information
  AddClick(e, 10, 23);
  return e;
}

struct ProgramCase {
  const char* name;
  ProgramEntry entry;
  SessionCheck check;
  std::vector<platform::InputEvent> (*tour)();
};

TEST(HeapExhaustion, EveryRefusedRequestOfASessionEndsInTheHeapReport) {
  const ProgramCase programs[] = {
      {"calculator", RunCalculator, CheckCalculator, CalculatorTour},
      {"gallery", RunGallery, CheckGallery, GalleryTour},
  };
  support::ScratchDir dir;
  for (const ProgramCase& program : programs) {
    SCOPED_TRACE(program.name);
    SessionOptions options;
    options.check = program.check;
    UseScript(program.tour());
    const SessionResult whole = RunSession(program.entry, ScriptedFeeder, options);
    ASSERT_EQ(whole.exit_status, 0) << whole.end_text;
    ASSERT_EQ(whole.failure, "");
    const std::size_t requests = platform::Runtime().heap_requests;
    ASSERT_GT(requests, 20u);
    std::printf("%s: %zu heap requests refused one at a time\n", program.name, requests);

    for (std::size_t n = 1; n <= requests; ++n) {
      SCOPED_TRACE("request " + std::to_string(n));
      options.fail_heap_request = n;
      UseScript(program.tour());
      const SessionResult run = RunSession(program.entry, ScriptedFeeder, options);
      EXPECT_EQ(run.exit_status, 203);
      EXPECT_TRUE(IsHeapReport(run.end_text)) << run.end_text;
      EXPECT_EQ(run.failure, "");
      std::filesystem::remove("DISPLAY.SWP");  // a fault leaves it behind, as intended
    }
  }
}

TEST(HeapExhaustion, TheExecutableUnderAHeapLimitReportsAndExitsWith203) {
  for (const char* limit : {"1", "1000", "5000", "9000", "16000"}) {
    SCOPED_TRACE(limit);
    support::ScratchDir dir;
    const ProgramRun run = RunIn(dir.path(), BuiltProgram("tabulon"), {"--heap", limit}, "click 19 6\n");
    EXPECT_EQ(run.status, 203);
    EXPECT_TRUE(IsHeapReport(run.out)) << run.out;
  }
}

}  // namespace
}  // namespace tabulon::reliability
