#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "host/core/headless.h"
#include "host/core/host.h"
#include "host/core/run_core.h"
#include "host/core/script.h"
#include "host/launcher/frontend.h"
#include "host/vga/screenshot.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/registers.h"
#include "platform/runtime.h"

namespace tabulon::host {
namespace {

using platform::RegisterRecord;

// ---------------------------------------------------------------------------
// The probe: a program that polls the mouse driver and shows what it sees.
//   row 1: "CC RR B NNNNNNNN" column, row, buttons and the polls so far
//   row 2: the characters of the keys read, row 3: their scan codes
//   row 4: how it ended
// It ends on a left click released at column 80, row 25, halts with code 3
// on the right button at column 1, row 1, and ends as after its off key on
// the host's EndRequest. Without a mouse it writes "no mouse" and ends.

struct Seen {
  int column, row, buttons;
  long polls;  // consecutive polls that saw this state
};

struct ProbeState {
  std::vector<Seen> states;
  int ack_fd = -1;  // gets a byte at each left release, when set
  std::string scans;
  int key_column = 1;
};
ProbeState probe;

void Put(int row, int column, const std::string& text) {
  for (char c : text) {
    if (column > platform::kScreenColumns) break;
    std::uint8_t* cell = platform::ColorTextPage() + platform::TextCellOffset(column++, row);
    cell[0] = static_cast<std::uint8_t>(c);
    cell[1] = 0x07;
  }
}

void Record(int column, int row, int buttons) {
  if (!probe.states.empty()) {
    Seen& last = probe.states.back();
    if (last.column == column && last.row == row && last.buttons == buttons) {
      ++last.polls;
      return;
    }
  }
  probe.states.push_back({column, row, buttons, 1});
}

void TakeKeys() {
  RegisterRecord status;
  status.AX = 0x0100;
  platform::Interrupt(0x16, status);
  if (status.Flags & 0x0040) return;
  RegisterRecord read;
  platform::Interrupt(0x16, read);
  Put(2, probe.key_column++, std::string(1, char(read.AX & 0xFF)));
  probe.scans += (probe.scans.empty() ? "" : " ") + std::to_string(read.AX >> 8);
  Put(3, 1, probe.scans);
}

void ProbeLoop() {
  long polls = 0;
  int last_buttons = 0;
  for (;;) {
    RegisterRecord regs;
    regs.AX = 3;
    platform::Interrupt(0x33, regs);
    const int column = regs.CX / 8 + 1, row = regs.DX / 8 + 1, buttons = regs.BX;
    Record(column, row, buttons);
    char line[40];
    std::snprintf(line, sizeof line, "%02d %02d %d %08ld", column, row, buttons, ++polls);
    Put(1, 1, line);
    TakeKeys();
    if (last_buttons == 1 && buttons == 0 && probe.ack_fd >= 0) (void)!write(probe.ack_fd, "a", 1);
    if (last_buttons == 1 && buttons == 0 && column == 80 && row == 25) {
      Put(4, 1, "ended by click");
      return;
    }
    if (buttons == 2 && column == 1 && row == 1) platform::Halt(3);
    last_buttons = buttons;
  }
}

void ProbeProgram() {
  RegisterRecord reset;
  platform::Interrupt(0x33, reset);
  if (reset.AX != 0xFFFF) {
    Put(1, 1, "no mouse");
    return;
  }
  RegisterRecord show;
  show.AX = 1;
  platform::Interrupt(0x33, show);
  platform::HeapAllocate(1000);
  try {
    ProbeLoop();
  } catch (const platform::EndRequest&) {
    Put(4, 1, "ended by host");
  }
}

// ---------------------------------------------------------------------------

// A name of this process's own in the temporary directory: ctest runs each
// test as a process of its own, side by side.
std::string TempPath(const std::string& name) {
  return testing::TempDir() + "headless_" + std::to_string(getpid()) + "_" + name;
}

struct RunResult {
  int status;
  std::string out, err;
};

class HeadlessTest : public testing::Test {
 protected:
  void SetUp() override { probe = ProbeState(); }
  void TearDown() override {
    ResetScript();
    for (const std::string& path : written_) std::remove(path.c_str());
  }

  std::string WriteScript(const std::string& text) {
    const std::string path = TempPath("script_" + std::to_string(files_++) + ".txt");
    std::ofstream(path) << text;
    written_.push_back(path);
    return path;
  }

  RunResult RunFile(const std::string& text, HostOptions options = {}) {
    options.script = WriteScript(text);
    if (!options.write_screenshot) options.write_screenshot = WriteScreenshot;
    return Capture([&] { return RunHeadless(ProbeProgram, options); });
  }

  template <class F>
  static RunResult Capture(F run) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = run();
    RunResult result{status, "", ""};
    result.out = testing::internal::GetCapturedStdout();
    result.err = testing::internal::GetCapturedStderr();
    return result;
  }

  int files_ = 0;
  std::vector<std::string> written_;
};


TEST_F(HeadlessTest, DumpsShowWhatTheProgramSawOfAllInputBeforeThem) {
  const RunResult run = RunFile(
      "# the pointer starts at the centre\n"
      "dump pointer\n"
      "move 7 8\n"
      "dump row 1 1 7\n"
      "dump pointer\n"
      "\n"
      "press left\n"
      "dump row 1 1 7\n"
      "release left\n"
      "drag 2 3 60 20\n"
      "dump row 1 1 7\n"
      "rclick 30 12\n"
      "dump pointer\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  const std::string dumps = "41 13 shown\n07 08 0\n7 8 shown\n07 08 1\n60 20 0\n30 12 shown\n";
  ASSERT_EQ(run.out.substr(0, dumps.size()), dumps);
  const std::string end = run.out.substr(dumps.size());
  EXPECT_EQ(end.substr(0, 8), "30 12 0 ");
  EXPECT_EQ(end.substr(16), "\n\n\nended by host\n");
}

// Every event is held for the hold's polls, so every state is seen; the
// first move is applied at the first poll.
TEST_F(HeadlessTest, EveryStateIsHeldForTheHoldsPolls) {
  for (int hold : {64, 10}) {
    probe = ProbeState();
    HostOptions options;
    options.hold_polls = hold;
    const RunResult run = RunFile("click 5 6\ndrag 10 11 12 13\nmove 14 15\n", options);
    ASSERT_EQ(run.status, 0) << run.err;
    const struct {
      int column, row, buttons;
    } want[] = {{5, 6, 0}, {5, 6, 1}, {5, 6, 0}, {10, 11, 0}, {10, 11, 1}, {12, 13, 1}, {12, 13, 0}, {14, 15, 0}};
    ASSERT_EQ(probe.states.size(), std::size(want)) << hold;
    for (std::size_t i = 0; i < std::size(want); ++i) {
      const Seen& seen = probe.states[i];
      EXPECT_EQ(seen.column, want[i].column) << i;
      EXPECT_EQ(seen.row, want[i].row) << i;
      EXPECT_EQ(seen.buttons, want[i].buttons) << i;
      EXPECT_GE(seen.polls, hold) << hold << " state " << i;
      EXPECT_LT(seen.polls, 2 * hold) << hold << " state " << i;
    }
  }
}

TEST_F(HeadlessTest, DumpsTextAndCellsInFull) {
  const RunResult run = RunFile("move 5 6\ndump text\ndump cells\n");
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t nl; (nl = run.out.find('\n', at)) != std::string::npos; at = nl + 1) {
    lines.push_back(run.out.substr(at, nl - at));
  }
  ASSERT_GE(lines.size(), 50u);
  for (int i = 0; i < 25; ++i) EXPECT_EQ(lines[i].size(), 80u) << i;
  EXPECT_EQ(lines[0].substr(0, 8), "05 06 0 ");
  EXPECT_EQ(lines[1], std::string(80, ' '));
  for (int i = 25; i < 50; ++i) EXPECT_EQ(lines[i].size(), 80u * 5 - 1) << i;
  EXPECT_EQ(lines[25].substr(0, 25), "0730 0735 0720 0730 0736 ");
  EXPECT_EQ(lines[49].substr(lines[49].size() - 9), "0720 0720");
}

TEST_F(HeadlessTest, KeysReachTheBiosBufferWithTheirScanCodes) {
  const RunResult run = RunFile("key Enter\ntype aB!\nkey F1\nkey Esc\ndump row 3 1 20\ndump row 2 2 4\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.substr(0, 25), "28 30 48 2 59 1     \naB!\n");
}

TEST_F(HeadlessTest, WaitLetsTheProgramPollOn) {
  const RunResult run = RunFile("move 2 2\ndump row 1 9 16\nwait 500\ndump row 1 9 16\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const long before = std::stol(run.out.substr(0, 8)), after = std::stol(run.out.substr(9, 8));
  EXPECT_GE(after - before, 500);
  EXPECT_LT(after - before, 600);
}

// How a run ends: the exit status, and the text the probe (or the run
// time) left on the screen, written after the dumps.
TEST_F(HeadlessTest, EndsWithTheProgramsStatusAndItsLastRows) {
  const struct {
    const char* script;
    bool no_mouse;
    std::size_t heap;
    int status;
    const char* end_text;  // in the rows written after the dumps
  } cases[] = {
      {"click 3 3\n", false, 640 * 1024, 0, "\n\n\nended by host\n"},
      {"", false, 640 * 1024, 0, "\n\n\nended by host\n"},
      {"click 80 25\nclick 1 1\nfrob\n", false, 640 * 1024, 0, "\n\n\nended by click\n"},
      {"rclick 1 1\ndump pointer\n", false, 640 * 1024, 3, "01 01 2 0000"},
      {"click 3 3\n", true, 640 * 1024, 0, "no mouse\n"},
      {"click 3 3\n", false, 500, 203, "Runtime error 203 at "},
  };
  for (const auto& c : cases) {
    probe = ProbeState();
    HostOptions options;
    options.no_mouse = c.no_mouse;
    options.heap_bytes = c.heap;
    const RunResult run = RunFile(c.script, options);
    EXPECT_EQ(run.status, c.status) << c.script;
    EXPECT_EQ(run.err, "") << c.script;
    EXPECT_NE(run.out.find(c.end_text), std::string::npos) << c.script << run.out;
  }
}

// A bad line ends the program as at the script's end, and then the run
// exits with 2 and names the line; no later line runs.
TEST_F(HeadlessTest, BadLineEndsTheProgramAndExitsWithTwo) {
  const std::string long_line = std::string(5000, 'x') + "\n";
  const struct {
    const char* script;
    const char* message;
  } cases[] = {
      {"move 3 3\ndump pointer\nfrob\ndump text\n", "script line 3: unknown command 'frob': frob\n"},
      {"\n# x\nmove 3 81\n", "script line 3: row '81' is not a number from 1 to 25: move 3 81\n"},
      {"move 3 \x1b[31m\n", "script line 1: row '\\x1B[31m' is not a number from 1 to 25: move 3 \\x1B[31m\n"},
      {"screenshot /nonexistent-dir/shot.png\n", "script line 1: screenshot"},
      {long_line.c_str(), "script line 1: the line is longer than 4096 bytes\n"},
  };
  for (const auto& c : cases) {
    probe = ProbeState();
    const RunResult run = RunFile(c.script);
    EXPECT_EQ(run.status, 2) << c.script;
    EXPECT_EQ(run.err.substr(0, std::string(c.message).size()), c.message);
    EXPECT_NE(run.out.find("\nended by host\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find(std::string(80, ' ')), std::string::npos) << "the dump after the bad line ran";
  }
}

// Dumps into a pipe nobody reads: the line fails and the program still ends
// through its normal end, rather than the process dying of SIGPIPE.
TEST_F(HeadlessTest, DumpIntoAClosedPipeFailsItsLine) {
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  close(out[0]);
  std::fflush(stdout);
  const int saved = dup(1);
  dup2(out[1], 1);
  close(out[1]);
  testing::internal::CaptureStderr();
  const int status = RunHeadless(ProbeProgram, [&] {
    HostOptions options;
    options.script = WriteScript("move 3 3\ndump pointer\nmove 4 4\n");
    return options;
  }());
  const std::string err = testing::internal::GetCapturedStderr();
  dup2(saved, 1);
  close(saved);
  std::clearerr(stdout);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(err, "script line 2: cannot write the dump: Broken pipe: dump pointer\n");
  ASSERT_FALSE(probe.states.empty());
  EXPECT_EQ(probe.states.back().column, 3);
}

TEST_F(HeadlessTest, ScreenshotsAreWrittenAndBlockedWithoutAFont) {
  const std::string path = TempPath("shot.png");
  written_.push_back(path);
  const RunResult run = RunFile("move 4 4\nscreenshot " + path + "\n");
  ASSERT_EQ(run.status, 0) << run.err;
  std::ifstream png(path, std::ios::binary);
  char signature[8] = {};
  png.read(signature, 8);
  EXPECT_EQ(std::string(signature, 8), "\x89PNG\r\n\x1A\n");

  SetScriptScreenshots(WriteScreenshot, "cannot draw the screen: no font");
  ScriptCommand command;
  std::string error;
  ASSERT_TRUE(ParseScriptLine("screenshot " + path + ".2", command, error));
  EXPECT_FALSE(ExecuteScriptCommand(command, error));
  EXPECT_EQ(error, "cannot draw the screen: no font");
  EXPECT_FALSE(std::ifstream(path + ".2").good());

  // A run whose launcher plugged in no writer fails the line, writing nothing.
  SetScriptScreenshots(nullptr, "");
  EXPECT_FALSE(ExecuteScriptCommand(command, error));
  EXPECT_EQ(error, "screenshot " + path + ".2: this program writes no screenshots");
  EXPECT_FALSE(std::ifstream(path + ".2").good());
}

TEST_F(HeadlessTest, UnreadableScriptIsAnErrorBeforeTheProgramRuns) {
  const std::string missing = testing::TempDir() + "no_such_script.txt";
  const std::string directory = testing::TempDir();
  const struct {
    std::string path, message;
  } cases[] = {
      {missing, "cannot open the script " + missing + ": No such file or directory\n"},
      {directory, "cannot read the script " + directory + ": it is a directory\n"},
  };
  for (const auto& c : cases) {
    HostOptions options;
    options.script = c.path;
    const RunResult run = Capture([&] { return RunHeadless(ProbeProgram, options); });
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, c.message);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(probe.states.empty());
  }
}

// A program that waits in the keyboard BIOS makes no driver polls: a wait
// must not hold its keys back for ever.
void KeyWaiter() {
  std::string typed;
  for (;;) {
    RegisterRecord read;
    platform::Interrupt(0x16, read);
    if (read.AX == 0) break;  // asked to end while waiting
    typed += char(read.AX & 0xFF);
    Put(1, 1, typed);
  }
}

TEST_F(HeadlessTest, WaitEndsWhenTheProgramWaitsForAKey) {
  HostOptions options;
  options.script = WriteScript("wait 100\ntype ab\nwait 5\nkey c\n");
  const RunResult run = Capture([&] { return RunHeadless(KeyWaiter, options); });
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "abc\n");
}

// A program's own script, built from its option, through the whole front end.
bool PointerSetup(const ProgramArguments& arguments, LaunchPlan& plan, std::string&) {
  if (const std::string* cell = arguments.Value("--at")) {
    plan.has_script_text = true;
    plan.script_text = "move " + *cell + "\r\ndump pointer";
  }
  return true;
}

TEST_F(HeadlessTest, HostMainRunsAProgramsOwnScript) {
  static constexpr ProgramOption kOptions[] = {{"--at", "CELL", "dump the pointer at a cell"}};
  ProgramInfo info;
  info.name = "probe";
  info.entry = ProbeProgram;
  info.options = kOptions;
  info.option_count = 1;
  info.setup = PointerSetup;
  const char* argv[] = {"probe", "--at", "12 13"};
  const RunResult run = Capture([&] { return HostMain(3, argv, info); });
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.substr(0, 20), "12 13 shown\n12 13 0 ");
  EXPECT_NE(run.out.find("\nended by host\n"), std::string::npos);
}

// Standard input as the script: a file, and a pipe whose lines are read as
// they come (the second line is written only after the program has acted
// on the first).
class StandardInput {
 public:
  explicit StandardInput(int fd) : saved_(dup(0)) { dup2(fd, 0); }
  ~StandardInput() {
    dup2(saved_, 0);
    close(saved_);
    std::clearerr(stdin);
  }

 private:
  int saved_;
};

TEST_F(HeadlessTest, ReadsTheScriptFromStandardInput) {
  const std::string path = WriteScript("move 9 9\ndump pointer\n");
  std::FILE* file = std::fopen(path.c_str(), "r");
  ASSERT_NE(file, nullptr);
  HostOptions options;
  options.script = "-";
  RunResult run;
  {
    StandardInput input(fileno(file));
    run = Capture([&] { return RunHeadless(ProbeProgram, options); });
  }
  std::fclose(file);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.substr(0, 10), "9 9 shown\n");
}

TEST_F(HeadlessTest, ReadsAPipeLineByLineAsItComes) {
  int script[2], ack[2];
  ASSERT_EQ(pipe(script), 0);
  ASSERT_EQ(pipe(ack), 0);
  probe.ack_fd = ack[1];
  bool acted_before_second_line = false;
  std::thread writer([&] {
    (void)!write(script[1], "click 10 10\n", 12);
    pollfd wait_ack{ack[0], POLLIN, 0};
    acted_before_second_line = poll(&wait_ack, 1, 10000) == 1;
    (void)!write(script[1], "dump pointer\n", 13);
    close(script[1]);
  });
  HostOptions options;
  options.script = "-";
  RunResult run;
  {
    StandardInput input(script[0]);
    run = Capture([&] { return RunHeadless(ProbeProgram, options); });
  }
  writer.join();
  close(script[0]);
  close(ack[0]);
  close(ack[1]);
  EXPECT_TRUE(acted_before_second_line);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.substr(0, 12), "10 10 shown\n");
}

// An end asked for while the script waits for its next line ends the run at
// once, however the request and the wait fall: here it comes from another
// thread, as a signal does that lands between the last look at the end
// request and the wait (it interrupts no read). The pipe is closed after
// 10 s in any case, which ends a run that missed the request normally.
TEST_F(HeadlessTest, AnEndAskedForWhileTheScriptWaitsForALineEndsTheRun) {
  int script[2];
  ASSERT_EQ(pipe(script), 0);
  std::thread asker([&] {
    (void)!write(script[1], "move 9 9\n", 9);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // into the wait for the next line
    EndHostAs(SIGTERM);
    std::this_thread::sleep_for(std::chrono::seconds(10));
    close(script[1]);
  });
  HostOptions options;
  options.script = "-";
  RunResult run;
  const auto start = std::chrono::steady_clock::now();
  {
    StandardInput input(script[0]);
    run = Capture([&] { return RunHeadless(ProbeProgram, options); });
  }
  const auto waited_ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  asker.join();
  close(script[0]);
  EXPECT_EQ(run.status, 128 + SIGTERM) << run.err;
  EXPECT_LT(waited_ms, 5000);
}

}  // namespace
}  // namespace tabulon::host
