/*
 * Never runs the program: reports the missing window host and returns 2.
 */
#include <cstdio>

#include "host/host.h"

namespace tabulon::host {

int RunWindow(ProgramEntry, const HostOptions&) {
  std::fprintf(stderr, "The window host is not built yet; use --script FILE.\n");
  return 2;
}

}  // namespace tabulon::host
