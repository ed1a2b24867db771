// A machine set up cell by cell through video memory and the BIOS, and the
// picture the renderer makes of it, for the VGA pixel tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host/vga/vga_render.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/registers.h"
#include "platform/video.h"

namespace tabulon::host::testing {

using Glyph = std::uint8_t[platform::kGlyphRows];

inline std::uint32_t Pixel(platform::Rgb rgb) {
  return (std::uint32_t{rgb.r} << 16) | (std::uint32_t{rgb.g} << 8) | rgb.b;
}
// The colour a 6-bit palette value shows, written out by hand.
inline constexpr std::uint32_t kBlack = 0x000000, kBlue = 0x0000AA, kLightGrey = 0xAAAAAA,
                               kBrown = 0xAA5500, kWhite = 0xFFFFFF, kYellow = 0xFFFF55,
                               kBrightBlue = 0x5555FF, kDarkGrey = 0x555555;

class VgaScreen : public ::testing::Test {
 protected:
  void SetUp() override { platform::ResetMachine(); }

  // Column and row 1-based, as the program addresses cells.
  static void PutCell(int column, int row, std::uint8_t ch, std::uint8_t attribute) {
    const int offset = ((row - 1) * platform::kScreenColumns + (column - 1)) * 2;
    platform::ColorTextPage()[offset] = ch;
    platform::ColorTextPage()[offset + 1] = attribute;
  }

  static void Video(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0, std::uint16_t dx = 0) {
    platform::RegisterRecord regs;
    regs.AX = ax;
    regs.BX = bx;
    regs.CX = cx;
    regs.DX = dx;
    platform::Interrupt(0x10, regs);
  }

  // INT 10h AX=1110h from a table in the transfer area, as the program loads glyphs.
  static void LoadGlyphs(std::uint8_t first, const std::vector<std::uint8_t>& table) {
    for (std::size_t i = 0; i < table.size(); ++i)
      platform::PokeByte(platform::kTransferSegment, static_cast<std::uint16_t>(i), table[i]);
    platform::RegisterRecord regs;
    regs.AX = 0x1110;
    regs.BX = 0x1000;  // 16 bytes a character, block 0
    regs.CX = static_cast<std::uint16_t>(table.size() / platform::kGlyphRows);
    regs.DX = first;
    regs.ES = platform::kTransferSegment;
    regs.BP = 0;
    platform::Interrupt(0x10, regs);
  }

  static void SetPaletteRegister(std::uint8_t reg, std::uint8_t value) {
    Video(0x1000, static_cast<std::uint16_t>(value << 8 | reg));
  }
  static void SetBlink(bool on) { Video(0x1003, on ? 1 : 0); }

  void Render(BlinkPhase phase = BlinkPhase{}) {
    CaptureScreen(state_);
    pixels_.assign(static_cast<std::size_t>(kScreenWidth) * kScreenHeight, 0xDEADBEEF);
    RenderScreen(state_, phase, pixels_.data(), kScreenWidth);
  }

  // Pixel (x, y) of cell (column, row), all 1-based for cells, 0-based inside.
  std::uint32_t At(int column, int row, int x, int y) const {
    const std::size_t px = static_cast<std::size_t>((column - 1) * kCellWidth + x);
    const std::size_t py = static_cast<std::size_t>((row - 1) * kCellHeight + y);
    return pixels_[py * kScreenWidth + px];
  }

  // Expects the cell to show `glyph` exactly: bit set = foreground; the
  // ninth column repeating the eighth when `line_graphics`, else background.
  void ExpectGlyph(int column, int row, const Glyph& glyph, std::uint32_t fg, std::uint32_t bg,
                   bool line_graphics) const {
    for (int y = 0; y < kCellHeight; ++y) {
      for (int x = 0; x < 8; ++x)
        ASSERT_EQ(At(column, row, x, y), (glyph[y] & (0x80 >> x)) ? fg : bg)
            << "cell " << column << "," << row << " pixel " << x << "," << y;
      const std::uint32_t ninth = line_graphics && (glyph[y] & 1) ? fg : bg;
      ASSERT_EQ(At(column, row, 8, y), ninth) << "cell " << column << "," << row << " ninth column, line " << y;
    }
  }

  ScreenState state_;
  std::vector<std::uint32_t> pixels_;
};

}  // namespace tabulon::host::testing
