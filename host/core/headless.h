// The headless host: no display, the script as the only input.
#pragma once

#include <string>

#include "host/core/host.h"

namespace tabulon::host {

// Each returns the process exit status. RunHeadless reads options.script (a
// file, "-" standard input); RunHeadlessText runs a script held in memory.
int RunHeadless(ProgramEntry program, const HostOptions& options);
int RunHeadlessText(ProgramEntry program, const HostOptions& options, std::string script);

}  // namespace tabulon::host
