/*
 * Runs small programs to their end under platform::RunProgram and then reads what they left: the
 * screen, the exit status and the run-time record. Most of them begin with StartProgram, which
 * installs the reporter and fills the screen, so that text or colour left uncleared shows up.
 * Faults arrive in three ways: as fields set by hand before a thrown Termination, as a real
 * division or heap fault, and through RunError. Tests that run several programs reset the machine
 * before each one. The last two tests call the message table and the hex formatter directly,
 * without a program.
 */
#include "fault/fault_reporter.h"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "console/text_screen.h"
#include "console/video_setup.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/runtime.h"

namespace tabulon {
namespace {

using platform::Runtime;

class FaultReporterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetMachine();
    ResetFaultReporter();
  }
  // The run-time record and the exit handler are global, so they are put back for whatever test
  // runs next in the process.
  void TearDown() override { platform::ResetRuntime(); }
};

// Trailing blanks are cut off. For a blank row find_last_not_of gives npos, and npos + 1 wraps to
// 0, so the result is the empty string.
std::string ScreenRow(int row) {
  std::string text;
  for (int column = 1; column <= platform::kScreenColumns; ++column) {
    text += static_cast<char>(LoadCell(column, row) & 0xFF);
  }
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

int CellsNotIn(std::uint8_t attribute, int first_row) {
  int count = 0;
  for (int row = first_row; row <= platform::kScreenRows; ++row) {
    for (int column = 1; column <= platform::kScreenColumns; ++column) {
      count += (LoadCell(column, row) >> 8) != attribute;
    }
  }
  return count;
}

// The program's start as the calculator makes it, then a screen full of
// text in another attribute, as a running program leaves it.
void StartProgram() {
  StartConsole();
  ResetTextScreen();
  InstallFaultReporter();
  SetForeground(14);
  SetBackground(1);
  // The last row is filled to column 80 as well and must not scroll the screen: the test of normal
  // ends expects 80 X in row 25.
  for (std::uint8_t row = 1; row <= platform::kScreenRows; ++row) {
    GotoXY(1, row);
    WriteRepeated('X', platform::kScreenColumns);
  }
}

// A fault as the run time ends the program with one: code and address set.
std::uint16_t fault_code, fault_segment, fault_offset;
// RunProgram takes a plain function without arguments, so the case reaches this one through the
// three globals above, which must be set before the run.
void EndWithFault() {
  StartProgram();
  Runtime().exit_code = fault_code;
  Runtime().error_segment = fault_segment;
  Runtime().error_offset = fault_offset;
  throw platform::Termination{};
}

struct ReportCase {
  std::uint16_t code, segment, offset;
  const char* first_line;
  const char* second_line;
};

TEST_F(FaultReporterTest, TheReportIsTwoLinesOnAClearedScreenAndTheExitCodeIsTheFault) {
  const ReportCase cases[] = {
      // code seg     offset  lines
      {200, 0x0000, 0x0ABC, "Fault 200 intercepted at memory location 0000:0ABC", "Division by zero"},
      {153, 0x0012, 0xBEEF, "Fault 153 intercepted at memory location 0012:BEEF", "Unknown error"},
      {1, 0xFFFF, 0x0001, "Fault 1 intercepted at memory location FFFF:0001", "Invalid function number"},
      {216, 0x0001, 0x0000, "Fault 216 intercepted at memory location 0001:0000",
       "General Protection fault"},
  };
  for (const ReportCase& c : cases) {
    SCOPED_TRACE(c.first_line);
    platform::ResetMachine();
    fault_code = c.code, fault_segment = c.segment, fault_offset = c.offset;
    EXPECT_EQ(platform::RunProgram(EndWithFault), c.code);
    EXPECT_EQ(ScreenRow(1), c.first_line);
    EXPECT_EQ(ScreenRow(2), c.second_line);
    EXPECT_EQ(ScreenRow(3), "");  // no message of the run time's own
    // StartProgram wrote in yellow on blue, so a single cell the clearing missed, or cleared in
    // the program's colours, is counted here.
    EXPECT_EQ(CellsNotIn(TextScreen().NormalAttribute, 1), 0);
    // The OR is 0 only when both halves are 0: the reporter has taken the address away after
    // printing it.
    EXPECT_EQ(Runtime().error_segment | Runtime().error_offset, 0);
    // Only the mode is compared, because the high byte may carry the note of more than 25 rows.
    EXPECT_EQ(Console().LastTextMode & 0xFF, 3);
  }
}

// The division has to reach the processor and trap there. The volatile operands keep the compiler
// from working it out beforehand, and the attribute keeps the undefined-behaviour sanitizer from
// reporting it first.
__attribute__((no_sanitize("undefined"))) void DivideByZero() {
  StartProgram();
  volatile int seven = 7, zero = 0;
  volatile int quotient = seven / zero;
  (void)quotient;
}
void ExhaustTheHeap() {
  StartProgram();
  platform::SetHeapLimit(100);
  platform::HeapAllocate(101);
}

TEST_F(FaultReporterTest, ProcessorAndHeapFaultsAreReportedWithTheirAddress) {
  struct {
    void (*program)();
    int code;
    const char* message;
  } const cases[] = {
      {DivideByZero, 200, "Division by zero"},
      {ExhaustTheHeap, 203, "Heap overflow error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    platform::ResetMachine();
    EXPECT_EQ(platform::RunProgram(c.program), c.code);
    const std::string line = ScreenRow(1);
    const std::string prefix = "Fault " + std::to_string(c.code) + " intercepted at memory location ";
    ASSERT_EQ(line.substr(0, prefix.size()), prefix);
    EXPECT_NE(line.substr(prefix.size()), "0000:0000");
    // The address varies from build to build, so only its form is checked: four digits, a colon
    // and four digits make 9 characters.
    EXPECT_EQ(line.size(), prefix.size() + 9);
    EXPECT_EQ(ScreenRow(2), c.message);
    EXPECT_EQ(ScreenRow(3), "");
  }
}

void HaltWithFive() {
  StartProgram();
  platform::Halt(5);
}
void ReturnNormally() { StartProgram(); }

// Both programs must end with 0, even the one that halts with 5, so a code given to Halt does not
// come out as the exit status here.
TEST_F(FaultReporterTest, AnEndWithoutFaultExitsWithZeroAndPrintsNothing) {
  for (void (*program)() : {HaltWithFive, ReturnNormally}) {
    platform::ResetMachine();
    EXPECT_EQ(platform::RunProgram(program), 0);
    EXPECT_EQ(ScreenRow(1), std::string(80, 'X'));
    EXPECT_EQ(ScreenRow(25), std::string(80, 'X'));
  }
}

std::string previous_saw;
void PreviousHandler() {
  previous_saw = std::to_string(Runtime().exit_code) + " at " +
                 std::to_string(Runtime().error_segment | Runtime().error_offset);
}
void StartThenFault() {
  StartConsole();
  ResetTextScreen();
  // The order matters: the reporter passes control on to the handler it finds when it is
  // installed. Set afterwards, PreviousHandler would take the reporter's place at the head of the
  // chain.
  platform::SetExitHandler(PreviousHandler);
  InstallFaultReporter();
  platform::RunError(201);
}

TEST_F(FaultReporterTest, ThePreviousHandlerRunsAfterTheReportWithTheCodeAndNoAddress) {
  previous_saw.clear();
  EXPECT_EQ(platform::RunProgram(StartThenFault), 201);
  EXPECT_EQ(previous_saw, "201 at 0");
  EXPECT_EQ(ScreenRow(2), "Range check error");
  EXPECT_EQ(platform::CurrentExitHandler(), nullptr);
}

TEST_F(FaultReporterTest, EveryOneOfTheFortySixNumbersHasItsMessage) {
  int known = 0;
  // The counter is an int because a 16-bit one would wrap from FFFFh to 0 and the loop would never
  // end. Counting over all codes also catches a message given to a number that should have none.
  for (int code = 0; code <= 0xFFFF; ++code) {
    known += FaultMessageFor(static_cast<std::uint16_t>(code)) != "Unknown error";
  }
  EXPECT_EQ(known, 46);
  const std::pair<std::uint16_t, const char*> samples[] = {
      {12, "Invalid file access code"}, {106, "Invalid numeric format"},
      {158, "Sector Not Found"},        {162, "Hardware failure"},
      {207, "Invalid floating point operation"},
      {155, "Unknown error"},           {217, "Unknown error"},
      {0, "Unknown error"},
  };
  for (const auto& [code, message] : samples) EXPECT_EQ(FaultMessageFor(code), message) << code;
}

TEST_F(FaultReporterTest, HexWordGivesFourUpperCaseDigits) {
  const std::pair<std::uint16_t, const char*> cases[] = {
      {0x0000, "0000"}, {0x0ABC, "0ABC"}, {0x00A5, "00A5"}, {0x1000, "1000"}, {0xFFFF, "FFFF"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(HexWord(value), text);
}

}  // namespace
}  // namespace tabulon
