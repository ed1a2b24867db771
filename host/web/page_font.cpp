// The page's standard VGA glyphs: the system's console font, unpacked when
// the page is built and decoded here as the other hosts decode the file.
#include <cstdint>
#include <vector>

#include "host/console_font.h"
#include "host/host.h"

namespace tabulon::host {
namespace {

constexpr std::uint8_t kFontBytes[] = {
#include "console_font_bytes.inc"
};

}  // namespace

bool LoadStandardFont(std::string& error) {
  const std::vector<std::uint8_t> data(kFontBytes, kFontBytes + sizeof kFontBytes);
  FontGlyphs glyphs;
  if (!DecodeConsoleFont(data, kConsoleFontPath, glyphs, error)) return false;
  platform::InstallStandardFont(glyphs);
  return true;
}

}  // namespace tabulon::host
