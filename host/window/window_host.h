// The window host: the screen as the VGA draws it, in an SDL2 window.
#pragma once

#include "host/core/host.h"

namespace tabulon::host {

// Returns the process exit status.
int RunWindow(ProgramEntry program, const HostOptions& options);

}  // namespace tabulon::host
