// Screenshots of the current screen as the VGA draws it.
#pragma once

#include <string>

namespace tabulon::host {

// Writes a 720 x 400 PNG at `path`; false with a message. A ScreenshotWriter
// (host/core/host.h).
bool WriteScreenshot(const std::string& path, std::string& error);

}  // namespace tabulon::host
