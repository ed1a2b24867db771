#include "host/terminal/terminal_screen.h"

#include <cstring>

namespace tabulon::host {

namespace {

void ComposeCell(const ScreenState& screen, int c, int r, const char32_t (&glyphs)[256],
                 const AttributeColors& colors, ScreenImage& image) {
  if (c < 0 || c >= kScreenColumns || r < 0 || r >= kScreenRows) return;
  const ShownCell cell = ShowCell(screen, c, r);
  TerminalCell& out = image.cells[r][c];
  out.glyph = glyphs[cell.ch];
  out.fg = colors.of[cell.foreground];
  out.bg = colors.of[cell.background];
  out.blink = cell.blinks;
}

}  // namespace

void ComposeScreen(const ScreenState& screen, const char32_t (&glyphs)[256], const AttributeColors& colors,
                   ScreenImage& image) {
  for (int r = 0; r < kScreenRows; ++r)
    for (int c = 0; c < kScreenColumns; ++c) ComposeCell(screen, c, r, glyphs, colors, image);
}

void ComposeScreenChanges(const ScreenState& before, const ScreenState& screen, const char32_t (&glyphs)[256],
                          const AttributeColors& colors, ScreenImage& image) {
  constexpr int kRowBytes = kScreenColumns * 2;
  for (int r = 0; r < kScreenRows; ++r) {
    const std::uint8_t* was = before.cells + r * kRowBytes;
    const std::uint8_t* now = screen.cells + r * kRowBytes;
    if (std::memcmp(was, now, kRowBytes) == 0) continue;
    for (int c = 0; c < kScreenColumns; ++c)
      if (was[2 * c] != now[2 * c] || was[2 * c + 1] != now[2 * c + 1]) ComposeCell(screen, c, r, glyphs, colors, image);
  }
  ComposeCell(screen, before.pointer_column - 1, before.pointer_row - 1, glyphs, colors, image);
  ComposeCell(screen, screen.pointer_column - 1, screen.pointer_row - 1, glyphs, colors, image);
}

}  // namespace tabulon::host
