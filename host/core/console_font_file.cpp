// Console font files: read (gzip-compressed or plain) and decoded, and the
// system's standard VGA font installed into the platform.
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "host/core/console_font.h"
#include "host/core/host.h"

namespace tabulon::host {
namespace {

// A font file is a few kilobytes; anything far larger is not one.
constexpr std::size_t kMaxFontFileBytes = 1 << 20;

bool ReadCompressed(const std::string& path, std::vector<std::uint8_t>& data, std::string& error) {
  errno = 0;
  gzFile file = gzopen(path.c_str(), "rb");
  if (!file) {
    error = "cannot open " + path + ": " + (errno ? std::strerror(errno) : "out of memory");
    return false;
  }
  data.resize(kMaxFontFileBytes + 1);
  const int got = gzread(file, data.data(), static_cast<unsigned>(data.size()));
  int code = Z_OK;
  const char* message = gzerror(file, &code);
  const std::string reason = got < 0 ? (message ? message : "read error") : "";
  gzclose(file);
  if (got < 0 || std::size_t(got) > kMaxFontFileBytes) {
    error = "cannot read " + path + ": " + (got < 0 ? reason : "too large for a console font");
    return false;
  }
  data.resize(std::size_t(got));
  return true;
}

}  // namespace

bool ReadConsoleFont(const std::string& path, FontGlyphs& glyphs, std::string& error) {
  std::memset(glyphs, 0, sizeof glyphs);
  std::vector<std::uint8_t> data;
  if (!ReadCompressed(path, data, error)) return false;
  return DecodeConsoleFont(data, path, glyphs, error);
}

bool LoadStandardFont(std::string& error) {
  FontGlyphs glyphs;
  if (!ReadConsoleFont(kConsoleFontPath, glyphs, error)) {
    error += " (the standard VGA glyphs come from Debian's package console-data: apt-get install console-data)";
    return false;
  }
  platform::InstallStandardFont(glyphs);
  return true;
}

}  // namespace tabulon::host
