// The calculator's own screen in a screenshot, made by the tabulon program
// from a script with no display: its loaded glyphs exactly as their bitmaps,
// its colours through the remapped palette, the bright background of its
// display, the ninth column beside glyphs that reach the cell's right edge,
// and the pointer overlay. The script's cell dump tells where each cell is,
// so the checks follow the layout rather than restate it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/memory.h"
#include "tests/host/png_file.h"
#include "tests/support/cases.h"
#include "tests/support/scratch_dir.h"

namespace tabulon::host {
namespace {

namespace fs = std::filesystem;

// The sixteen attribute colours once the toolkit has remapped the palette,
// worked out by hand from the register values (1: 26h, 2: 18h, 3: 19h,
// 4: 17h, 5: 2Eh, 6: 37h, 9: 34h, 10: 0Fh, 11: 08h, 13: 27h; the others as
// the mode set leaves them).
constexpr std::uint32_t kRemapped[16] = {
    0x000000, 0xFFAA00, 0x005555, 0x0055FF, 0xAAFFAA, 0xFFAA55, 0xFFFFAA, 0xAAAAAA,
    0x555555, 0xFF5500, 0xAAAAFF, 0x000055, 0xFF5555, 0xFFAAAA, 0xFFFF55, 0xFFFFFF,
};

struct LoadedGlyph {
  std::uint8_t code;
  std::uint8_t rows[16];
};
// The radical sign, the raised 2 and the check box's cross.
constexpr LoadedGlyph kGlyphs[] = {
    {0xFD, {0x00, 0x0F, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0xEC, 0x6C, 0x6C, 0x3C, 0x1C, 0, 0, 0, 0}},
    {0xFE, {0x78, 0xCC, 0x18, 0x30, 0x60, 0xFC, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {0xFB, {0x00, 0x00, 0xC3, 0x66, 0x66, 0x3C, 0x18, 0x18, 0x3C, 0x66, 0x66, 0xC3, 0, 0, 0, 0}},
};

struct Cell {
  int column = 0, row = 0;  // 1-based
  std::uint8_t ch = 0, attribute = 0;
};

// The tabulon program of this build: in TABULON_BINARY_DIR when set, else
// at the top of the build tree, two folders above this test (tests/host/).
fs::path TabulonBinary() {
  if (const char* binary_dir = std::getenv("TABULON_BINARY_DIR")) return fs::path(binary_dir) / "tabulon";
  return fs::read_symlink("/proc/self/exe").parent_path().parent_path().parent_path() / "tabulon";
}

class CalculatorScreenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    binary_ = TabulonBinary();
    ASSERT_TRUE(fs::exists(binary_)) << binary_ << " is missing: build the tabulon target first";
  }

  // Runs the calculator headless on `script`, then a screenshot and a cell dump.
  void Run(const std::string& script) {
    const fs::path shot = dir_ / "screen.png", file = dir_ / "script", dump = dir_ / "dump";
    std::ofstream(file) << script << "screenshot " << shot.string() << "\ndump cells\n";
    const std::string command = binary_.string() + " --script " + file.string() + " > " + dump.string();
    ASSERT_EQ(std::system(command.c_str()), 0);
    ReadDump(dump);
    ReadPng(shot);
  }

  void ReadDump(const fs::path& path) {
    std::ifstream in(path);
    for (int row = 1; row <= platform::kScreenRows; ++row)
      for (int column = 1; column <= platform::kScreenColumns; ++column) {
        unsigned value = 0;
        ASSERT_TRUE(in >> std::hex >> value) << "cell " << column << "," << row;
        cells_.push_back(Cell{column, row, static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)});
      }
  }

  void ReadPng(const fs::path& path) {
    ASSERT_TRUE(host::ReadPng(path.string(), png_));
    ASSERT_EQ(png_.width, 720u);
    ASSERT_EQ(png_.height, 400u);
  }

  std::vector<Cell> CellsWith(std::uint8_t ch) const {
    std::vector<Cell> found;
    for (const Cell& cell : cells_)
      if (cell.ch == ch) found.push_back(cell);
    return found;
  }

  std::uint32_t At(const Cell& cell, int x, int y) const {
    return png_.At((cell.column - 1) * 9 + x, (cell.row - 1) * 16 + y);
  }

  // Bright backgrounds: blinking is off while the toolkit runs.
  static std::uint32_t Foreground(const Cell& cell) { return kRemapped[cell.attribute & 0x0F]; }
  static std::uint32_t Background(const Cell& cell) { return kRemapped[cell.attribute >> 4]; }

  const support::ScratchDir scratch_{support::ScratchDir::kStayOut};
  const fs::path& dir_ = scratch_.path();
  fs::path binary_;
  std::vector<Cell> cells_;
  Png png_;
};

TEST_F(CalculatorScreenshot, LoadedGlyphsShowAsTheirBitmapsInTheirColours) {
  Run("move 60 24\nwait 100\n");
  for (const LoadedGlyph& glyph : kGlyphs) {
    const std::vector<Cell> found = CellsWith(glyph.code);
    ASSERT_FALSE(found.empty()) << "no cell holds " << std::hex << int{glyph.code};
    for (const Cell& cell : found) {
      for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x)
          ASSERT_EQ(At(cell, x, y), (glyph.rows[y] & (0x80 >> x)) ? Foreground(cell) : Background(cell))
              << std::hex << int{glyph.code} << " at " << std::dec << cell.column << "," << cell.row << " pixel "
              << x << "," << y;
        // Bit 0 is set on some rows of each, yet these are no line-drawing
        // characters: the ninth column stays background.
        ASSERT_EQ(At(cell, 8, y), Background(cell)) << std::hex << int{glyph.code} << " line " << std::dec << y;
      }
    }
  }
  EXPECT_EQ(CellsWith(0xFB).size(), 2u) << "both option boxes checked";
}

TEST_F(CalculatorScreenshot, ButtonsDisplayAndWindowThroughTheRemappedPalette) {
  Run("move 60 24\nwait 100\n");
  struct Case {
    const char* what;
    std::uint8_t ch, attribute;
    std::uint32_t background;
  };
  const Case cases[] = {
      {"a key's label", '7', 0x37, 0x0055FF},        // grey on register 3's blue
      {"the display's blanks", ' ', 0xF0, 0xFFFFFF}, // F0h: black on bright white, not blinking
      {"the title", 'T', 0xBF, 0x000055},            // bright background 11 through register 11
  };
  support::ForEachCase(cases, [&](const auto& c) {
    const Cell* match = nullptr;
    for (const Cell& cell : cells_)
      if (cell.ch == c.ch && cell.attribute == c.attribute) match = match ? match : &cell;
    ASSERT_NE(match, nullptr);
    int foreground = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 9; ++x) {
        const std::uint32_t pixel = At(*match, x, y);
        ASSERT_TRUE(pixel == c.background || pixel == Foreground(*match)) << c.what << std::hex << " " << pixel;
        foreground += pixel == Foreground(*match);
      }
    EXPECT_EQ(foreground > 0, c.ch != ' ');
  });
}

TEST_F(CalculatorScreenshot, PointerShowsItsCellWithAttributeXor77) {
  // Column 40 of row 19 is the window's plain background (70h, blank FFh),
  // away from every widget; the pointer shows it as 07h: black.
  Run("move 40 19\nwait 100\n");
  const Cell& under = cells_[(19 - 1) * platform::kScreenColumns + (40 - 1)];
  const Cell& beside = cells_[(19 - 1) * platform::kScreenColumns + (41 - 1)];
  ASSERT_EQ(under.attribute, 0x70) << "video memory keeps the cell's own attribute";
  ASSERT_EQ(beside.attribute, 0x70);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 9; ++x) {
      ASSERT_EQ(At(under, x, y), 0x000000u) << x << "," << y;
      ASSERT_EQ(At(beside, x, y), 0xAAAAAAu) << x << "," << y;
    }
}

}  // namespace
}  // namespace tabulon::host
