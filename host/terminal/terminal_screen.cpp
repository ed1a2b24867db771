/*
 * Turns a screen capture into an image's glyphs, colours and blink, cell by cell through
 * ComposeCell. ComposeScreen fills the whole image, while ComposeScreenChanges compares two
 * captures and rewrites only what differs, so the image must still hold the earlier one. The row
 * bits it gathers tell its caller which rows were composed.
 */
#include "host/terminal/terminal_screen.h"

#include <cstring>

namespace tabulon::host {

namespace {

// The row composed (bit r), 0 for a cell off the screen.
std::uint32_t ComposeCell(const ScreenState& screen, int c, int r, const char32_t (&glyphs)[256],
                          const AttributeColors& colors, ScreenImage& image) {
  if (c < 0 || c >= kScreenColumns || r < 0 || r >= kScreenRows) return 0;
  const ShownCell cell = ShowCell(screen, c, r);
  TerminalCell& out = image.cells[r][c];
  out.glyph = glyphs[cell.ch];
  out.fg = colors.of[cell.foreground];
  out.bg = colors.of[cell.background];
  out.blink = cell.blinks;
  return 1u << r;
}

}  // namespace

void ComposeScreen(const ScreenState& screen, const char32_t (&glyphs)[256], const AttributeColors& colors,
                   ScreenImage& image) {
  for (int r = 0; r < kScreenRows; ++r)
    for (int c = 0; c < kScreenColumns; ++c) ComposeCell(screen, c, r, glyphs, colors, image);
}

std::uint32_t ComposeScreenChanges(const ScreenState& before, const ScreenState& screen,
                                   const char32_t (&glyphs)[256], const AttributeColors& colors,
                                   ScreenImage& image) {
  constexpr int kRowBytes = kScreenColumns * 2;
  std::uint32_t rows = 0;
  for (int r = 0; r < kScreenRows; ++r) {
    const std::uint8_t* was = before.cells + r * kRowBytes;
    const std::uint8_t* now = screen.cells + r * kRowBytes;
    if (std::memcmp(was, now, kRowBytes) == 0) continue;
    for (int c = 0; c < kScreenColumns; ++c)
      if (was[2 * c] != now[2 * c] || was[2 * c + 1] != now[2 * c + 1])
        rows |= ComposeCell(screen, c, r, glyphs, colors, image);
  }
  // The pointer can move while the bytes under it stay equal, so its old and new cells are
  // composed regardless, both from the new capture. Positions are 1-based: a 0 becomes -1, which
  // ComposeCell turns down.
  rows |= ComposeCell(screen, before.pointer_column - 1, before.pointer_row - 1, glyphs, colors, image);
  return rows | ComposeCell(screen, screen.pointer_column - 1, screen.pointer_row - 1, glyphs, colors, image);
}

}  // namespace tabulon::host
