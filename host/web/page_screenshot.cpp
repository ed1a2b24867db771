// Screenshots come from the native programs (host/screenshot.cpp): the page
// has no file system of the person's to write one into, and a script, the
// only thing that asks for one, is never the page's input.
#include <string>

#include "host/host.h"

namespace tabulon::host {

bool WriteScreenshot(const std::string& path, std::string& error) {
  error = "screenshot " + path + ": the browser page writes no files; the native program does";
  return false;
}

}  // namespace tabulon::host
