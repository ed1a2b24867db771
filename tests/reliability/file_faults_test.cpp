// The file layer under the swap store failing while whole programs run:
// each file service call of a session failing in turn, and each kind of
// fault (full disk, failed create, seek, short read, failed delete, an
// unreadable directory, too little space) for a whole session. The
// calculator and the gallery (whose paged list lives in DISPLAY.SWP) run to
// their normal end every time, with every session check holding, and leave
// DISPLAY.SWP behind only when its delete failed.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calc/program/calculator.h"
#include "gallery/gallery.h"
#include "platform/dos.h"
#include "tests/support/scratch_dir.h"
#include "tests/reliability/scripted.h"

namespace tabulon::reliability {
namespace {

struct ProgramCase {
  const char* name;
  ProgramEntry entry;
  SessionCheck check;
  std::vector<platform::InputEvent> (*tour)();
};

// The paged list's rows and both page turners, an input line edited, the
// information box.
std::vector<platform::InputEvent> GalleryTour() {
  using platform::MouseButton;
  std::vector<platform::InputEvent> e;
  AddClick(e, 60, 5);
  AddClick(e, 78, 23);  // next page
  AddClick(e, 60, 10);
  AddClick(e, 78, 23);
  AddClick(e, 52, 23);  // previous page
  AddClick(e, 12, 17);  // the second input line
  e.push_back(Key(44, 'Z'));
  e.push_back(Key(28, 13));  // Enter ends the edit
  AddClick(e, 40, 10, MouseButton::kRight);
  AddClick(e, 45, 12);  // Show Information
  AddClick(e, 10, 23);
  return e;
}

const ProgramCase kPrograms[] = {
    {"calculator", RunCalculator, CheckCalculator, CalculatorTour},
    {"gallery", RunGallery, CheckGallery, GalleryTour},
};

SessionResult RunTour(const ProgramCase& program, const platform::DosFaults& faults) {
  SessionOptions options;
  options.check = program.check;
  options.dos_faults = faults;
  UseScript(program.tour());
  return RunSession(program.entry, ScriptedFeeder, options);
}

void ExpectNormalEnd(const SessionResult& run, bool file_left) {
  EXPECT_EQ(run.exit_status, 0) << run.end_text;
  EXPECT_EQ(run.failure, "");
  EXPECT_EQ(run.swap_file_left, file_left);
  EXPECT_EQ(run.steps, ScriptedEvents().size()) << "every event was handed on";
  ::unlink("DISPLAY.SWP");
}

TEST(FileFaults, EachServiceCallOfASessionFailingInTurn) {
  support::ScratchDir dir;
  for (const ProgramCase& program : kPrograms) {
    SCOPED_TRACE(program.name);
    ExpectNormalEnd(RunTour(program, {}), false);
    const int calls = platform::DosFaultInjection().operations;
    ASSERT_GE(calls, 3) << "free space, directory, create at least";
    std::printf("%s: %d file service calls failed one at a time\n", program.name, calls);
    for (int n = 1; n <= calls; ++n) {
      SCOPED_TRACE(n);
      platform::DosFaults faults;
      faults.fail_operation = n;
      const SessionResult run = RunTour(program, faults);
      // Only the last call of a session is the delete of its end.
      ExpectNormalEnd(run, n == calls);
    }
  }
}

TEST(FileFaults, EachKindOfFaultForAWholeSession) {
  support::ScratchDir dir;
  struct {
    const char* name;
    void (*set)(platform::DosFaults&);
    bool file_left;
  } const cases[] = {
      {"failed create", [](platform::DosFaults& f) { f.fail_create = true; }, false},
      {"failed seek", [](platform::DosFaults& f) { f.fail_seek = true; }, false},
      {"full disk", [](platform::DosFaults& f) { f.disk_full = true; }, false},
      {"short read", [](platform::DosFaults& f) { f.short_read = true; }, false},
      {"failed close", [](platform::DosFaults& f) { f.fail_close = true; }, false},
      {"failed delete", [](platform::DosFaults& f) { f.fail_delete = true; }, true},
      {"unreadable directory", [](platform::DosFaults& f) { f.fail_current_dir = true; }, false},
      {"too little space", [](platform::DosFaults& f) { f.free_space = 3'999'999; }, false},
      {"space unknown", [](platform::DosFaults& f) { f.free_space = -1; }, false},
  };
  for (const ProgramCase& program : kPrograms) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(program.name) + ", " + c.name);
      platform::DosFaults faults;
      c.set(faults);
      ExpectNormalEnd(RunTour(program, faults), c.file_left);
    }
  }
}

}  // namespace
}  // namespace tabulon::reliability
