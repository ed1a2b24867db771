// The headless host: the program runs against a script, with no screen.
//
// The script (host/core/script.h), the run core's one source, feeds the mouse
// driver and writes the dumps to standard output while the program runs; the run core does the
// rest (host/core/run_core.h): the rows the program left on the screen follow on
// standard output, as the PC's screen keeps them after a program ends, and
// the exit status is the program's, or 2 after a bad script line or a failed
// screenshot (the program having been ended first, as at the end of the
// script). A dump written into a closed pipe fails its line instead of
// killing the process, so that the program still ends through its normal end.
#include <string>
#include <utility>

#include "host/core/headless.h"

#include "host/core/run_core.h"

namespace tabulon::host {
namespace {

// No display and no input of its own: the script is the run core's one
// source.
constexpr HostAdapter kHeadless = {kHeadlessHost, false, nullptr, nullptr, nullptr, nullptr, {}, {}, nullptr};

}  // namespace

int RunHeadless(ProgramEntry program, const HostOptions& options) { return RunHost(kHeadless, program, options); }

int RunHeadlessText(ProgramEntry program, const HostOptions& options, std::string script) {
  return RunHost(kHeadless, program, options, &script);
}

}  // namespace tabulon::host
