// The console font reader on arbitrary file contents (PSF1, PSF2, either
// plain or gzip-compressed, with or without a Unicode table). Checked: a
// refused file gives a message and all-zero glyphs; nothing is read or
// written past the data (the sanitizers watch).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/core/console_font.h"
#include "tests/fuzz/fuzz_check.h"

namespace {
std::string path;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/tabulon-font-fuzz-XXXXXX";
  const int fd = ::mkstemp(pattern);
  tabulon::fuzz::Check(fd >= 0, "no scratch file");
  ::close(fd);
  path = pattern;
  std::atexit([] { std::remove(path.c_str()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tabulon;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  fuzz::Check(file != nullptr, "cannot write the scratch file");
  if (size > 0) std::fwrite(data, 1, size, file);
  std::fclose(file);
  static host::FontGlyphs glyphs;
  std::string error;
  if (!host::ReadConsoleFont(path, glyphs, error)) {
    fuzz::Check(!error.empty(), "a refused font without a message");
    for (const auto& glyph : glyphs)
      for (std::uint8_t row : glyph) fuzz::Check(row == 0, "a refused font left glyphs");
  }
  return 0;
}
