/*
 * Runs small program functions through RunProgram and checks how each one ends: its exit code, the
 * fault address, the exit handlers called, the message on the screen and the heap left behind. The
 * results stay in the shared Runtime() record after RunProgram returns, and the tests read them
 * there. What must be seen while a program still runs is noted in `calls`, which a test clears
 * first.
 */
#include "platform/runtime.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/input.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/video.h"
#include "tests/support/cases.h"

namespace tabulon::platform {
namespace {

class RuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetMachine(); }
  void TearDown() override { ResetRuntime(); }
};

std::uint32_t FaultOffset() {
  // The segment fills the high 16 bits, so 0001:0020 becomes 10020h, a plain offset and not a
  // real-mode address. Zero stands for no address.
  return std::uint32_t(Runtime().error_segment) << 16 | Runtime().error_offset;
}

bool FaultInside(void (*program)()) {
  const std::uint32_t start = CodeOffset(reinterpret_cast<const void*>(program));
  // The 512 bytes are an assumed upper bound on the function's size, so keep the faulting
  // functions short. The start itself does not count: a return address lies after the call.
  return FaultOffset() > start && FaultOffset() < start + 512;
}

// A row (from 1) of the colour text page as text, trailing blanks cut.
std::string ScreenRow(int row) {
  std::string text;
  for (int column = 0; column < kScreenColumns; ++column) {
    // Each cell takes two bytes, the character first; with 80 columns, row 2 starts at byte 160.
    text += static_cast<char>(ColorTextPage()[((row - 1) * kScreenColumns + column) * 2]);
  }
  // On a blank row find_last_not_of gives npos, and adding 1 wraps it to 0, so the result is
  // empty.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// --- The exit chain ---------------------------------------------------------

std::vector<std::string> calls;

void Note(const char* who) {
  // Records the code and address as the handler sees them, since a later Halt changes both.
  calls.push_back(std::string(who) + " " + std::to_string(Runtime().exit_code) +
                  (Runtime().error_segment || Runtime().error_offset ? " fault" : ""));
}
void FirstHandler() { Note("first"); }
void ThirdHandler() { Note("third"); }
void SecondHandler() {
  Note("second");
  SetExitHandler(FirstHandler);  // puts the previous one back
  Halt(9);
}
void LastHandler() {
  Note("last");
  SetExitHandler(ThirdHandler);
}
void ChainProgram() {
  // There is one handler slot, not a list: the second call replaces FirstHandler, which runs only
  // because SecondHandler installs it again.
  SetExitHandler(FirstHandler);
  SetExitHandler(SecondHandler);
  RunError(201);
}

TEST_F(RuntimeTest, ExitChainRunsUntilEmptyAndAHaltInsideRestartsItWithoutAddress) {
  calls.clear();
  EXPECT_EQ(RunProgram(ChainProgram), 9);
  EXPECT_EQ(calls, (std::vector<std::string>{"second 201 fault", "first 9"}));
  EXPECT_EQ(CurrentExitHandler(), nullptr);
  EXPECT_EQ(ScreenRow(1), "");  // the Halt cleared the address: no message of the run time

  calls.clear();
  // A handler that returns without Halt also has its successor run, with the exit code unchanged.
  EXPECT_EQ(RunProgram([] { SetExitHandler(LastHandler); }), 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"last 0", "third 0"}));
}

int self_installs = 0;
void SelfInstallingHandler() {
  ++self_installs;
  SetExitHandler(SelfInstallingHandler);
  Halt(3);
}

// The end stops after 1024 handler calls and keeps the code of the last Halt.
TEST_F(RuntimeTest, AHandlerThatAlwaysReinstallsItselfCannotHangTheEnd) {
  EXPECT_EQ(RunProgram([] { SetExitHandler(SelfInstallingHandler); }), 3);
  EXPECT_EQ(self_installs, 1024);
}

// --- Fatal faults from the program --------------------------------------------

// The empty asm after a call keeps it from becoming a jump, so that the
// caller's address is the program function's own.
void CallRunError() { RunError(201); }
void FailRangeCheck() {
  // 5 lies above the range 1 to 4, while ReturnNormally passes 4 because the upper bound is
  // included.
  CheckRange(5, 1, 4);
  asm volatile("");
}
void FreeAForeignBlock() {
  static int not_from_the_heap = 0;
  HeapFree(&not_from_the_heap);
  asm volatile("");
}
void ThrowBadAlloc() { throw std::bad_alloc(); }
void ThrowSomethingElse() { throw 42; }
void HaltWithFive() { Halt(5); }
void RequestEnd() { throw EndRequest{}; }
void ReturnNormally() { CheckRange(4, 1, 4); }
// The faults are meant: the undefined-behaviour checker must let them happen.
__attribute__((no_sanitize("undefined"))) void WriteThroughNull() {
  // The pointer itself is volatile too, so the compiler cannot see that it is null and drop the
  // store.
  volatile int* volatile nowhere = nullptr;
  *nowhere = 1;
}
// A page mapped past the end of an empty file.
volatile char* bus_error_page = nullptr;
void ReadPastTheEndOfAMappedFile() {
  volatile char ch = *bus_error_page;
  (void)ch;
}
__attribute__((no_sanitize("undefined"))) void DivideByZero() {
  // Volatile operands keep the division from being worked out at compile time.
  volatile int seven = 7, zero = 0;
  volatile int quotient = seven / zero;
  (void)quotient;
}

struct EndCase {
  const char* what;
  void (*program)();
  int exit_status;
  bool fault;
  // When false, the place is not checked; a thrown exception still has to leave a nonzero address.
  bool address_in_program;  // the fault's address lies in the program's function
};

TEST_F(RuntimeTest, EveryEndGivesItsCodeAndAddress) {
  FILE* empty = std::tmpfile();
  ASSERT_NE(empty, nullptr);
  // Mapping an empty file succeeds; only touching the page raises SIGBUS, as no file data lies
  // behind it.
  void* page = mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fileno(empty), 0);
  ASSERT_NE(page, MAP_FAILED);
  bus_error_page = static_cast<volatile char*>(page);
  const EndCase cases[] = {
      // what                program             status fault  address in program
      {"RunError", CallRunError, 201, true, true},
      {"range check", FailRangeCheck, 201, true, true},
      {"foreign block freed", FreeAForeignBlock, 204, true, true},
      {"bad_alloc", ThrowBadAlloc, 203, true, false},
      {"other exception", ThrowSomethingElse, 217, true, false},
      {"SIGSEGV", WriteThroughNull, 216, true, true},
      {"SIGFPE", DivideByZero, 200, true, true},
      {"SIGBUS", ReadPastTheEndOfAMappedFile, 216, true, true},
      {"Halt", HaltWithFive, 5, false, false},
      {"end request", RequestEnd, 0, false, false},
      {"return", ReturnNormally, 0, false, false},
  };
  support::ForEachCase(cases, [&](const auto& c) {
    // Clears the code and address of the case before, which would otherwise hide a missing fault.
    ResetMachine();
    EXPECT_EQ(RunProgram(c.program), c.exit_status);
    EXPECT_EQ(Runtime().exit_code, c.exit_status);
    EXPECT_EQ(FaultOffset() != 0, c.fault);
    if (c.address_in_program) {
      EXPECT_TRUE(FaultInside(c.program)) << std::hex << FaultOffset();
    }
  });
  munmap(page, 4096);
  std::fclose(empty);
}

void SetCursorRow(std::uint8_t row) { SetCursorPosition(0, row, 0); }

TEST_F(RuntimeTest, AFaultWithNoReporterGetsTheRunTimesOwnMessageAtTheCursor) {
  const std::pair<std::uint8_t, int> cases[] = {
      // cursor row (BIOS, 0-based)  message row
      {0, 1},
      {24, 24},  // the line feed scrolls the message up from the last row
  };
  for (const auto& [cursor_row, message_row] : cases) {
    ResetMachine();
    SetCursorRow(cursor_row);
    EXPECT_EQ(RunProgram(CallRunError), 201);
    char expected[64];
    std::snprintf(expected, sizeof expected, "Runtime error 201 at %04X:%04X.",
                  Runtime().error_segment, Runtime().error_offset);
    EXPECT_EQ(ScreenRow(message_row), expected);
    EXPECT_EQ(ScreenRow(message_row + 1), "");
    // The same number serves twice: message row 1 counts from 1, and cursor row 1 counted from 0
    // is the line below it.
    EXPECT_EQ(Video().cursor_row, message_row);
    EXPECT_EQ(Video().cursor_column, 0);
  }
}

// Only its address matters: it marks the action that must be back afterwards, while the run time's
// own handler takes the fault.
void HostSegvHandler(int) {}

TEST_F(RuntimeTest, SignalActionsAreRestoredAfterTheProgram) {
  struct sigaction host {}, saved {}, after {};
  host.sa_handler = HostSegvHandler;
  sigemptyset(&host.sa_mask);
  ASSERT_EQ(sigaction(SIGSEGV, &host, &saved), 0);
  EXPECT_EQ(RunProgram(WriteThroughNull), 216);
  // One call puts the test runner's action back and reads the one RunProgram left.
  sigaction(SIGSEGV, &saved, &after);
  EXPECT_EQ(after.sa_handler, HostSegvHandler);
}

// Recursion that the compiler cannot turn into a loop.
volatile int never = -1;
int Recurse(int depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  if (depth == never) return 0;
  // The addition after the call rules out a tail call, and the volatile array makes each level use
  // stack.
  return Recurse(depth + 1) + frame[0];
}
void OverflowTheStack() { Recurse(0); }

TEST(RuntimeDeathTest, StackOverflowIsFault202) {
  // The overflow happens in a child process. Its single exit status carries both checks: 202 if a
  // fault address was recorded too, 1 if not.
  EXPECT_EXIT(
      {
        ResetMachine();
        const int status = RunProgram(OverflowTheStack);
        _exit(Runtime().error_offset != 0 || Runtime().error_segment != 0 ? status : 1);
      },
      ::testing::ExitedWithCode(202), "");
}

// --- The heap ------------------------------------------------------------------

void AllocateBeyondTheLimit() {
  SetHeapLimit(1000);
  static const unsigned char zeros[600] = {};
  // A block that is not zeroed ends with 1, which the test tells apart from 203.
  if (std::memcmp(HeapAllocate(600), zeros, 600) != 0) Halt(1);  // blocks come zeroed
  HeapAllocate(400);  // exactly up to the limit
  HeapAllocate(1);
  asm volatile("");
}

TEST_F(RuntimeTest, AnAllocationBeyondTheLimitIsFault203AtTheCaller) {
  EXPECT_EQ(RunProgram(AllocateBeyondTheLimit), 203);
  EXPECT_EQ(Runtime().heap_used, 0u);  // the end freed the 1000 bytes
  EXPECT_TRUE(FaultInside(AllocateBeyondTheLimit));
}

struct Record {
  // The 7 shows that HeapNew runs the initializers, since a merely zeroed block would hold 0.
  int value = 7;
  char text[100] = {};
};

void LeaveBlocksBehind() {
  Record* kept = HeapNew<Record>();
  Record* freed = HeapNew<Record>();
  HeapAllocate(4000);
  HeapDelete(freed);
  // Noted before the program ends, because the end frees the blocks. Three were made and one
  // deleted, so 2 remain, holding one Record and 4000 bytes; HeapDelete has also set the caller's
  // pointer to null.
  calls.push_back(std::to_string(kept->value) + " " + std::to_string(HeapBlockCount()) + " " +
                  std::to_string(Runtime().heap_used) + (freed == nullptr ? " nulled" : ""));
}

TEST_F(RuntimeTest, TheHeapCountsItsBlocksAndTheEndFreesWhatIsLeft) {
  calls.clear();
  EXPECT_EQ(RunProgram(LeaveBlocksBehind), 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"7 2 " + std::to_string(sizeof(Record) + 4000) +
                                             " nulled"}));
  EXPECT_EQ(HeapBlockCount(), 0u);
  EXPECT_EQ(Runtime().heap_used, 0u);
}

TEST_F(RuntimeTest, OutsideAProgramTheEndsAreThrown) {
  EXPECT_THROW(RunError(201), Termination);
  EXPECT_THROW(CheckRange(0, 1, 2), Termination);
  EXPECT_EQ(Runtime().exit_code, 201);
  EXPECT_THROW(Halt(4), Termination);
  // Halt has cleared the address that the two faults before it left.
  EXPECT_EQ(FaultOffset(), 0u);
}

}  // namespace
}  // namespace tabulon::platform
