// The terminal host: the screen in the terminal the program was started in.
#pragma once

#include "host/core/host.h"

namespace tabulon::host {

// Returns the process exit status.
int RunTerminal(ProgramEntry program, const HostOptions& options);

}  // namespace tabulon::host
