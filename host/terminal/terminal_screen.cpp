#include "host/terminal/terminal_screen.h"

namespace tabulon::host {

void ComposeScreen(const ScreenState& screen, const char32_t (&glyphs)[256], const AttributeColors& colors,
                   ScreenImage& image) {
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenColumns; ++c) {
      const ShownCell cell = ShowCell(screen, c, r);
      TerminalCell& out = image.cells[r][c];
      out.glyph = glyphs[cell.ch];
      out.fg = colors.of[cell.foreground];
      out.bg = colors.of[cell.background];
      out.blink = cell.blinks;
    }
  }
}

}  // namespace tabulon::host
