// The page's standard VGA glyphs: the system's console font, unpacked when
// the page is built and decoded here as the other hosts decode the file.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/core/console_font.h"
#include "host/core/host.h"

namespace tabulon::host {

// The font file's bytes, written at build time (host/core/embed_font.cmake).
extern const std::uint8_t kConsoleFontBytes[];
extern const std::size_t kConsoleFontSize;

bool LoadStandardFont(std::string& error) {
  const std::vector<std::uint8_t> data(kConsoleFontBytes, kConsoleFontBytes + kConsoleFontSize);
  FontGlyphs glyphs;
  if (!DecodeConsoleFont(data, kConsoleFontPath, glyphs, error)) return false;
  platform::InstallStandardFont(glyphs);
  return true;
}

}  // namespace tabulon::host
