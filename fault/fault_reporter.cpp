/*
 * Turns a fatal run-time error into readable text when the program ends. Installing saves the
 * current exit handler in the shared state and hooks FaultExitHandler in its place. At termination
 * that handler puts the saved one back, then either ends quietly or looks up the message, resets
 * the screen and prints the code, address and message.
 */
#include "fault/fault_reporter.h"

#include "console/text_screen.h"
#include "console/video_setup.h"

namespace tabulon {
namespace {

// Messages are string literals, so the views FaultMessageFor returns stay valid for the whole run.
struct FaultMessageRecord {
  std::uint16_t code;
  const char* message;
};
// code  message
static constexpr FaultMessageRecord kFaultMessages[] = {
    {1, "Invalid function number"},
    {2, "File not found"},
    {3, "Path not found"},
    {4, "Too many open files"},
    {5, "File access denied"},
    {6, "Invalid file handle"},
    {12, "Invalid file access code"},
    {15, "Invalid drive number"},
    {16, "Cannot remove current directory"},
    {17, "Cannot rename across drives"},
    {18, "No more files"},
    {100, "Disk read error"},
    {101, "Disk write error"},
    {102, "File not assigned"},
    {103, "File not open"},
    {104, "File not open for input"},
    {105, "File not open for output"},
    {106, "Invalid numeric format"},
    {150, "Disk is write-protected"},
    {151, "Bad drive request struct length"},
    {152, "Drive not ready"},
    {154, "CRC error in data"},
    {156, "Disk seek error"},
    {157, "Unknown media type"},
    {158, "Sector Not Found"},
    {159, "Printer out of paper"},
    {160, "Device write fault"},
    {161, "Device read fault"},
    {162, "Hardware failure"},
    {200, "Division by zero"},
    {201, "Range check error"},
    {202, "Stack overflow error"},
    {203, "Heap overflow error"},
    {204, "Invalid pointer operation"},
    {205, "Floating point overflow"},
    {206, "Floating point underflow"},
    {207, "Invalid floating point operation"},
    {208, "Overlay manager not installed"},
    {209, "Overlay file read error"},
    {210, "Object not initialized"},
    {211, "Call to abstract method"},
    {212, "Stream registration error"},
    {213, "Collection index out of range"},
    {214, "Collection overflow error"},
    {215, "Arithmetic overflow error"},
    {216, "General Protection fault"},
};
static_assert(sizeof(kFaultMessages) / sizeof(kFaultMessages[0]) == 46, "46 error numbers");

constexpr const char* kUnknownError = "Unknown error";

FaultReporterState fault_reporter;

}  // namespace

FaultReporterState& FaultReporter() { return fault_reporter; }

void ResetFaultReporter() { fault_reporter = FaultReporterState{}; }

// Call once per run: a second call would save FaultExitHandler as its own predecessor and lose the
// real one.
void InstallFaultReporter() {
  fault_reporter.PreviousExitHandler = platform::CurrentExitHandler();
  platform::SetExitHandler(FaultExitHandler);
}

std::string_view FaultMessageFor(std::uint16_t code) {
  for (const FaultMessageRecord& record : kFaultMessages) {
    if (record.code == code) return record.message;
  }
  return kUnknownError;
}

std::string HexWord(std::uint16_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text(4, '0');
  // Fills from the right, lowest four bits first: 0x0ABC gives C, B, A, then 0.
  for (int i = 3; i >= 0; --i, value = static_cast<std::uint16_t>(value >> 4)) {
    text[i] = kDigits[value & 0xF];
  }
  return text;
}

void FaultExitHandler() {
  // Unhooked before anything else, so a termination started during the report meets the previous
  // handler, not this one again.
  platform::SetExitHandler(fault_reporter.PreviousExitHandler);
  platform::RuntimeState& rt = platform::Runtime();
  // Both halves must be zero to mean no fault; 0000:0ABC has a zero segment and is still reported.
  if (rt.error_segment == 0 && rt.error_offset == 0) {
    rt.exit_code = 0;
    return;
  }
  fault_reporter.FaultMessage = FaultMessageFor(rt.exit_code);
  EnableVideoAddressing();
  // Must precede the output: it also sets CurrentAttribute back to NormalAttribute, which
  // ConsoleWriteLine then uses.
  SetTextMode(3);
  ConsoleWriteLine("Fault " + std::to_string(rt.exit_code) + " intercepted at memory location " +
                   HexWord(rt.error_segment) + ":" + HexWord(rt.error_offset));
  ConsoleWriteLine(fault_reporter.FaultMessage.View());
  platform::Halt(rt.exit_code);
}

}  // namespace tabulon
