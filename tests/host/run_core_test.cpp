// The run core with a host of the test's own: the order of the adapter's
// calls, the signals it takes over and gives back, the end text and the
// exit status.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "host/core/run_core.h"
#include "platform/input.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/registers.h"
#include "platform/runtime.h"

namespace tabulon::host {
namespace {

// The fake host: a log of its calls, and what its source's take does.
struct FakeHost {
  std::string calls;            // one letter a call: c(heck) o(pen) w (the first take) x (close)
  bool refuse_check = false;
  bool refuse_open = false;
  int raise_in_wait = 0;        // a signal raised at the first take; 0: none
  int raise_twice = 0;          // raised a second time at the first take
  int abandoned_with = 0;       // the first signal `abandon` was called with
  int waits = 0;
  bool scripted_seen = false;
};
FakeHost fake;

bool FakeCheck(const HostOptions&, std::string& error) {
  fake.calls += 'c';
  if (fake.refuse_check) error = "no place to show the screen";
  return !fake.refuse_check;
}

bool FakeOpen(const HostOptions&, const HostStart& start, std::string& error) {
  fake.calls += 'o';
  fake.scripted_seen = start.scripted;
  if (fake.refuse_open) error = "cannot open";
  return !fake.refuse_open;
}

bool FakeTake(bool) {
  if (fake.waits++ == 0) fake.calls += 'w';
  if (fake.waits == 1 && fake.raise_in_wait) std::raise(fake.raise_in_wait);
  if (fake.waits == 1 && fake.raise_twice) std::raise(fake.raise_twice);
  if (fake.waits > 1000) platform::RequestProgramEnd();  // never spin for ever
  return false;
}

void FakeClose() { fake.calls += 'x'; }
void FakeAbandon(int first_signal) { fake.abandoned_with = first_signal; }

HostAdapter FakeAdapter(HostKind kind) {
  HostAdapter adapter;
  adapter.kind = kind;
  adapter.check = FakeCheck;
  adapter.open = FakeOpen;
  adapter.close = FakeClose;
  adapter.abandon = FakeAbandon;
  adapter.input.take = FakeTake;
  return adapter;
}

// Polls the mouse driver until the host asks it to end; leaves a line on
// the screen and halts with 7 when it ends by itself (after 50 polls).
void Poller() {
  bool by_itself = false;
  try {
    for (int i = 0; i < 50; ++i) {
      platform::RegisterRecord regs;
      regs.AX = 3;
      platform::Interrupt(0x33, regs);
    }
    by_itself = true;
  } catch (const platform::EndRequest&) {
  }
  std::uint8_t* cell = platform::ColorTextPage();
  for (const char* c = by_itself ? "ended by itself" : "ended by the host"; *c; ++c, cell += 2) {
    *cell = static_cast<std::uint8_t>(*c);
  }
  if (by_itself) platform::Halt(7);
}

// Polls the mouse driver until the host asks it to end.
void IdlePoller() {
  try {
    for (;;) {
      platform::RegisterRecord regs;
      regs.AX = 3;
      platform::Interrupt(0x33, regs);
    }
  } catch (const platform::EndRequest&) {
  }
}

// A host's source with a descriptor of its own (a pipe): a byte there ends
// the run, as a window's close does.
struct PipeSource {
  int fds[2] = {-1, -1};
  bool ready_seen = false;
};
PipeSource pipe_source;
int PipeDescriptor() { return pipe_source.fds[0]; }
bool TakePipe(bool ready) {
  if (!ready) return false;
  pipe_source.ready_seen = true;
  platform::RequestProgramEnd();
  return false;
}

struct Outcome {
  int status;
  std::string out, err;
};

volatile std::sig_atomic_t own_handler_calls = 0;
void OwnHandler(int) { ++own_handler_calls; }

class RunCoreTest : public testing::Test {
 protected:
  void SetUp() override {
    fake = FakeHost();
    own_handler_calls = 0;
  }

  static Outcome Run(HostKind kind) {
    HostOptions options;
    options.program_name = "probe";
    options.hold_polls = 1;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = RunHost(FakeAdapter(kind), Poller, options);
    Outcome outcome{status, testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr()};
    return outcome;
  }
};

TEST_F(RunCoreTest, RunsTheProgramBetweenOpenAndCloseAndEndsWithItsStatus) {
  const Outcome outcome = Run(kHeadlessHost);
  EXPECT_EQ(fake.calls, "cowx");
  EXPECT_FALSE(fake.scripted_seen);
  EXPECT_EQ(outcome.status, 7);
  EXPECT_EQ(outcome.out, "ended by itself\n");
  EXPECT_EQ(outcome.err, "");
}

TEST_F(RunCoreTest, RefusalsEndWithStatusTwoBeforeTheProgramRuns) {
  const struct {
    bool refuse_check, refuse_open;
    const char* calls;
    const char* message;
  } cases[] = {
      {true, false, "c", "probe: no place to show the screen\n"},
      {false, true, "co", "probe: cannot open\n"},
  };
  for (const auto& c : cases) {
    fake = FakeHost();
    fake.refuse_check = c.refuse_check;
    fake.refuse_open = c.refuse_open;
    const Outcome outcome = Run(kTerminalHost);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(fake.calls, c.calls);
    EXPECT_EQ(outcome.err, c.message);
    EXPECT_EQ(outcome.out, "");
  }
}

// Each host takes over its rows of the signal table for the run only: an
// ending signal ends the program through its normal end with 128 + the
// signal, and afterwards the signal's own handler is back.
TEST_F(RunCoreTest, AnEndingSignalEndsTheProgramNormallyWith128PlusItsNumber) {
  const struct {
    HostKind kind;
    int signal_number;
  } cases[] = {{kHeadlessHost, SIGTERM}, {kTerminalHost, SIGQUIT}, {kWindowHost, SIGINT}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.signal_number);
    fake = FakeHost();
    fake.raise_in_wait = c.signal_number;
    auto* previous = std::signal(c.signal_number, OwnHandler);
    const Outcome outcome = Run(c.kind);
    EXPECT_EQ(outcome.status, 128 + c.signal_number);
    EXPECT_EQ(outcome.out, "ended by the host\n");
    EXPECT_EQ(fake.calls, "cowx");
    EXPECT_EQ(HostEndSignal(), c.signal_number);
    EXPECT_EQ(own_handler_calls, 0);
    std::raise(c.signal_number);
    EXPECT_EQ(own_handler_calls, 1);
    own_handler_calls = 0;
    std::signal(c.signal_number, previous);
  }
}

TEST_F(RunCoreTest, SignalsOfOtherHostsAreLeftAlone) {
  fake.raise_in_wait = SIGPIPE;  // the terminal host does not take SIGPIPE over
  auto* previous = std::signal(SIGPIPE, OwnHandler);
  const Outcome outcome = Run(kTerminalHost);
  std::signal(SIGPIPE, previous);
  EXPECT_EQ(own_handler_calls, 1);
  EXPECT_EQ(outcome.status, 7);
}

TEST_F(RunCoreTest, ASecondEndingSignalAbandonsTheRunThroughTheAdapter) {
  fake.raise_in_wait = SIGTERM;
  fake.raise_twice = SIGHUP;
  const Outcome outcome = Run(kTerminalHost);
  EXPECT_EQ(fake.abandoned_with, SIGTERM);
  EXPECT_EQ(outcome.status, 128 + SIGTERM);
}

// The one wait watches every source at once: a piped script that says
// nothing does not starve the host's own source, whose descriptor ends the
// wait when its byte comes.
TEST_F(RunCoreTest, ASilentScriptDoesNotStarveTheHostsSource) {
  int script[2];
  ASSERT_EQ(pipe(script), 0);
  ASSERT_EQ(pipe(pipe_source.fds), 0);
  pipe_source.ready_seen = false;
  std::atomic<bool> ended{false};
  std::thread other([&ended] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the program waits by now
    (void)!write(pipe_source.fds[1], "x", 1);
    for (int i = 0; i < 500 && !ended; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!ended) EndHostAs(SIGTERM);  // a starved source: the run ends anyway, with another status
  });
  HostAdapter adapter;
  adapter.kind = kWindowHost;
  adapter.input = {PipeDescriptor, TakePipe, nullptr};
  HostOptions options;
  options.program_name = "probe";
  options.script = "/dev/fd/" + std::to_string(script[0]);
  testing::internal::CaptureStdout();
  const int status = RunHost(adapter, IdlePoller, options);
  ended = true;
  testing::internal::GetCapturedStdout();
  other.join();
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(pipe_source.ready_seen);
  for (int fd : {script[0], script[1], pipe_source.fds[0], pipe_source.fds[1]}) close(fd);
}

// The person's input is kept once, in the run core: a host hands over the
// cell and the buttons held as it reads them, and only what changed is
// posted, a button's release before another's press.
TEST(HostInputState, OnlyWhatChangedIsPosted) {
  platform::ResetMachine();
  ResetHostInput();
  using Kind = platform::InputEvent::Kind;
  struct Step {
    bool pointer;       // DeliverHostPointer(column, row), else DeliverHostButtons(held)
    int column, row;    // or held in `column`
    std::vector<Kind> posted;
  };
  const Step steps[] = {
      {true, 5, 5, {Kind::kMove}},
      {true, 5, 5, {}},
      {true, 0, 30, {Kind::kMove}},  // the nearest cell on the screen: 1, 25
      {true, 1, 25, {}},
      {false, 1, 0, {Kind::kPress}},
      {false, 1, 0, {}},
      {false, 2, 0, {Kind::kRelease, Kind::kPress}},
      {false, 2 | 4, 0, {Kind::kPress}},
      {false, 0, 0, {Kind::kRelease, Kind::kRelease}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.pointer ? "pointer " : "buttons ") + std::to_string(step.column));
    const std::size_t before = platform::PendingInputCount();
    const bool posted = step.pointer ? DeliverHostPointer(step.column, step.row)
                                     : DeliverHostButtons(static_cast<std::uint8_t>(step.column));
    EXPECT_EQ(posted, !step.posted.empty());
    ASSERT_EQ(platform::PendingInputCount() - before, step.posted.size());
  }
  EXPECT_EQ(HostButtonsHeld(), 0);
  ResetHostInput();
  EXPECT_TRUE(DeliverHostPointer(1, 25)) << "after a reset the first cell is posted whatever it is";
  platform::SetHoldPolls(0);
  std::vector<std::uint16_t> buttons;
  while (platform::PendingInputCount() > 0) {
    platform::RegisterRecord regs;
    regs.AX = 3;
    platform::Interrupt(0x33, regs);
    buttons.push_back(regs.BX);
  }
  // Held after each event: a release comes before the other button's press.
  const std::vector<std::uint16_t> expected = {0, 0, 1, 0, 2, 6, 4, 0, 0};
  EXPECT_EQ(buttons, expected);
}

}  // namespace
}  // namespace tabulon::host
