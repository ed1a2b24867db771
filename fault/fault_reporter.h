// The fault reporter: an exit handler that turns a fatal run-time fault into
// a two-line report on a cleared text screen and ends the program with the
// fault's code; an end without a fault exits with 0.
//
// The report, from the top-left corner, in the normal attribute:
//   Fault 200 intercepted at memory location 0000:0ABC
//   Division by zero
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pstring.h"
#include "platform/runtime.h"

namespace tabulon {

struct FaultReporterState {
  platform::ExitHandler PreviousExitHandler = nullptr;
  PString FaultMessage;
};

FaultReporterState& FaultReporter();
// Back to program start: not installed, no message.
void ResetFaultReporter();

// Puts FaultExitHandler at the head of the run time's exit chain.
void InstallFaultReporter();
// Called by the run time during termination, never by the program.
void FaultExitHandler();

// The message of an error number; "Unknown error" for a number not in the table.
std::string_view FaultMessageFor(std::uint16_t code);
// Four upper-case hexadecimal digits, leading zeros kept.
std::string HexWord(std::uint16_t value);

}  // namespace tabulon
