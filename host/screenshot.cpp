#include "host/host.h"

namespace tabulon::host {

bool WriteScreenshot(const std::string&, std::string& error) {
  error = "screenshots are not built yet";
  return false;
}

}  // namespace tabulon::host
