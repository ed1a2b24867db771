// The browser page's host: the program's screen on the page's canvas.
#pragma once

#include "host/core/host.h"

namespace tabulon::host {

// Returns the exit status, after telling the page the program has ended.
int RunPage(ProgramEntry program, const HostOptions& options);

}  // namespace tabulon::host
