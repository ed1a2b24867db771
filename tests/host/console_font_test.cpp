/*
 * Builds small PSF1 and PSF2 console fonts in memory, writes them to temporary files and checks
 * what ReadConsoleFont makes of them. The glyph rows come from one formula, which the builders use
 * to fill a font and ExpectGlyphs uses to tell which glyph each code was given. The fixture keeps
 * the glyph table and error text the reader fills, and removes the files after each test. The last
 * test loads the system's own font instead.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/core/console_font.h"
#include "host/core/host.h"
#include "platform/video.h"

namespace tabulon::host {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A recognisable bitmap for glyph g: every row differs from every other glyph's.
std::uint8_t Row(int glyph, int row) { return std::uint8_t(glyph * 7 + row * 31 + (glyph >> 8)); }

void AppendGlyphs(Bytes& data, int count, int rows) {
  for (int g = 0; g < count; ++g)
    for (int r = 0; r < rows; ++r) data.push_back(Row(g, r));
}

void AppendLe32(Bytes& data, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) data.push_back(std::uint8_t(v >> (8 * i)));
}

// The header is four bytes: two of magic, the mode and the rows per glyph. Bit 0 of the mode means
// 512 glyphs instead of 256. Bit 1 announces a Unicode table, which the caller must append itself.
Bytes Psf1(int mode, int rows) {
  Bytes data = {0x36, 0x04, std::uint8_t(mode), std::uint8_t(rows)};
  AppendGlyphs(data, (mode & 1) ? 512 : 256, rows);
  return data;
}

// Like Psf1, this only flags the table. A row takes whole bytes, so 16 rows of width 7 make 16
// bytes a glyph and width 9 makes 32.
Bytes Psf2(int count, bool table, int height = 16, int width = 8) {
  Bytes data = {0x72, 0xB5, 0x4A, 0x86};
  const int bytes = height * ((width + 7) / 8);
  // With the magic these seven words fill the 32 byte header. The glyph count lands in bytes 16 to
  // 19, which the huge_count case below overwrites.
  for (std::uint32_t v : {0u, 32u, table ? 1u : 0u, std::uint32_t(count), std::uint32_t(bytes),
                          std::uint32_t(height), std::uint32_t(width)}) {
    AppendLe32(data, v);
  }
  AppendGlyphs(data, count, bytes);
  return data;
}

class ConsoleFontTest : public testing::Test {
 protected:
  // The process id and the counter keep names apart between test processes and within a test. The
  // name ends in .gz even for plain data, so the reader cannot go by the name.
  std::string Write(const Bytes& data, bool compress = true) {
    const std::string path = testing::TempDir() + "font_test_" + std::to_string(getpid()) + "_" + std::to_string(files_++) + ".psf.gz";
    if (compress) {
      gzFile f = gzopen(path.c_str(), "wb");
      gzwrite(f, data.data(), unsigned(data.size()));
      gzclose(f);
    } else {
      std::FILE* f = std::fopen(path.c_str(), "wb");
      std::fwrite(data.data(), 1, data.size(), f);
      std::fclose(f);
    }
    written_.push_back(path);
    return path;
  }
  void TearDown() override {
    for (const std::string& path : written_) std::remove(path.c_str());
  }
  int files_ = 0;
  std::vector<std::string> written_;
  FontGlyphs glyphs = {};
  std::string error;
};

// Glyph g of the file for each code, from the font's own order.
void ExpectGlyphs(const FontGlyphs& glyphs, const int (&source)[256]) {
  // A failed ASSERT leaves only this function, so the calling test goes on.
  for (int code = 0; code < 256; ++code)
    for (int r = 0; r < 16; ++r) ASSERT_EQ(glyphs[code][r], Row(source[code], r)) << code << " row " << r;
}

TEST_F(ConsoleFontTest, ReadsPsf1AndPsf2InTheirOwnOrder) {
  int identity[256];
  for (int i = 0; i < 256; ++i) identity[i] = i;
  // The 512 glyph fonts must yield their first 256 glyphs, and width 7 is accepted because it
  // still takes one byte a row.
  const Bytes fonts[] = {Psf1(0, 16), Psf1(1, 16), Psf2(256, false), Psf2(512, false), Psf2(256, false, 16, 7)};
  for (const Bytes& font : fonts) {
    ASSERT_TRUE(ReadConsoleFont(Write(font), glyphs, error)) << error;
    ExpectGlyphs(glyphs, identity);
  }
  ASSERT_TRUE(ReadConsoleFont(Write(Psf1(0, 16), false), glyphs, error)) << error;  // not compressed
  ExpectGlyphs(glyphs, identity);
}

// A font whose Unicode table puts characters elsewhere still gives each code
// page 437 code its character: 'A' and 'B' swapped, the box line U+2500
// (code C4h) at glyph 300, and a glyph listed twice keeps its own place.
TEST_F(ConsoleFontTest, FollowsTheUnicodeTable) {
  // Glyph C4h gets a different line character, so code C4h can only be right through glyph 300.
  // Glyphs from 80h up mostly list nothing, and their codes are expected to keep their own place.
  auto unicode_for = [](int glyph) -> std::vector<char32_t> {
    if (glyph == 0x41) return {U'B'};
    if (glyph == 0x42) return {U'A'};
    if (glyph == 0xC4) return {0x2501};
    if (glyph == 300) return {0x2500};
    if (glyph == 0x43) return {U'C', U'c'};
    if (glyph < 0x80) return {char32_t(glyph == 0 ? 0x2008 : glyph)};
    return {};
  };
  Bytes psf1 = Psf1(1 | 2, 16);
  Bytes psf2 = Psf2(512, true);
  for (int g = 0; g < 512; ++g) {
    for (char32_t u : unicode_for(g)) {
      psf1.push_back(std::uint8_t(u));
      psf1.push_back(std::uint8_t(u >> 8));
      // PSF1 stores 16-bit units, low byte first, while PSF2 stores UTF-8. Nothing used here needs
      // the two-byte form: U+2500 becomes E2 94 80.
      if (u < 0x80) {
        psf2.push_back(std::uint8_t(u));
      } else {
        psf2.push_back(std::uint8_t(0xE0 | (u >> 12)));
        psf2.push_back(std::uint8_t(0x80 | ((u >> 6) & 0x3F)));
        psf2.push_back(std::uint8_t(0x80 | (u & 0x3F)));
      }
    }
    // Were the sequence read as single characters, glyph 44h would also claim 'A', which belongs
    // to glyph 42h.
    if (g == 0x44) {  // a sequence names no single character
      for (std::uint16_t v : {0xFFFE, 0x0041, 0x0301}) {
        psf1.push_back(std::uint8_t(v));
        psf1.push_back(std::uint8_t(v >> 8));
      }
      for (std::uint8_t b : {0xFE, 0x41, 0xCC, 0x81}) psf2.push_back(b);
    }
    // The table goes by position, so a glyph without characters still needs its end mark.
    psf1.push_back(0xFF);
    psf1.push_back(0xFF);
    psf2.push_back(0xFF);
  }
  int expected[256];
  for (int i = 0; i < 256; ++i) expected[i] = i;
  expected[0x41] = 0x42;
  expected[0x42] = 0x41;
  // Glyph 300 differs from glyph 44 only through the formula's high byte term: their first rows
  // are 53 and 52.
  expected[0xC4] = 300;
  for (const Bytes& font : {psf1, psf2}) {
    ASSERT_TRUE(ReadConsoleFont(Write(font), glyphs, error)) << error;
    ExpectGlyphs(glyphs, expected);
  }
}

TEST_F(ConsoleFontTest, RefusesWhatIsNoVgaFontWithTheFileNamed) {
  Bytes truncated = Psf1(0, 16);
  // The header and 255 glyphs, one short of the 256 the mode promises.
  truncated.resize(4 + 255 * 16);
  Bytes psf2_truncated = Psf2(256, false);
  psf2_truncated.pop_back();
  Bytes huge_count = Psf2(256, false);
  // At 16 bytes a glyph this count gives a size that no longer fits in 32 bits.
  huge_count[16] = huge_count[17] = huge_count[18] = huge_count[19] = 0xFF;
  const Bytes cases[] = {
      {},
      {0x36},
      {0x1F, 0x8B, 0x00},
      Bytes(5000, 0x41),
      Psf1(0, 14),
      Psf2(256, false, 14),
      Psf2(256, false, 16, 9),
      Psf2(128, false),
      truncated,
      psf2_truncated,
      huge_count,
  };
  for (const Bytes& data : cases) {
    const std::string path = Write(data);
    EXPECT_FALSE(ReadConsoleFont(path, glyphs, error)) << data.size();
    EXPECT_NE(error.find(path), std::string::npos) << error;
    // The table starts zeroed and no case here may fill it. A partial copy would show at glyph 1,
    // whose first row is 7.
    for (int code = 0; code < 256; ++code) ASSERT_EQ(glyphs[code][0], 0) << code;
  }
  const std::string missing = testing::TempDir() + "no_such_font.psf.gz";
  EXPECT_FALSE(ReadConsoleFont(missing, glyphs, error));
  EXPECT_EQ(error, "cannot open " + missing + ": No such file or directory");
}

// The system's font is the VGA's: blanks empty, the full block all lit, and
// the standard font installed into the platform.
TEST_F(ConsoleFontTest, LoadsTheSystemFontIntoThePlatform) {
  ASSERT_TRUE(LoadStandardFont(error)) << error;
  const auto& font = platform::StandardFont();
  int lit_a = 0;
  for (int r = 0; r < 16; ++r) {
    EXPECT_EQ(font[0x00][r], 0) << r;
    EXPECT_EQ(font[0x20][r], 0) << r;
    EXPECT_EQ(font[0xFF][r], 0) << r;
    EXPECT_EQ(font[0xDB][r], 0xFF) << r;
    lit_a += font['A'][r] != 0;
  }
  EXPECT_GE(lit_a, 7);
}

}  // namespace
}  // namespace tabulon::host
