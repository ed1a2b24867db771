// The browser page's host: the program's screen on the page's canvas.
#pragma once

#include <string>

#include "host/core/host.h"

namespace tabulon::host {

// Returns the exit status, after telling the page the program has ended.
int RunPage(ProgramEntry program, const HostOptions& options);

// Tells the page that its address parameter `name` (as --name) names none of
// the program's options and is passed over.
void IgnorePageArgument(const std::string& name);

}  // namespace tabulon::host
