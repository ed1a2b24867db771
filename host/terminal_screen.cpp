/*
 * Resolves each page cell to a glyph and colours for RenderFrame to compare and draw, keeping no
 * state between calls.
 */
#include "host/terminal_screen.h"

namespace tabulon::host {

void ComposeScreen(const ScreenSource& source, ScreenImage& image) {
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenColumns; ++c) {
      const std::uint8_t* cell = source.page + (r * kScreenColumns + c) * 2;
      std::uint8_t attribute = cell[1];
      if (source.pointer_visible && c + 1 == source.pointer_column && r + 1 == source.pointer_row)
        attribute ^= kPointerXor;
      TerminalCell& out = image.cells[r][c];
      out.glyph = source.glyphs[cell[0]];
      out.fg = source.colors.of[attribute & 0x0F];
      // Attribute 9Eh gives background 1 and blink, or background 9 with blinking off. The
      // pointer's XOR leaves bit 7 alone.
      out.bg = source.colors.of[source.blink ? (attribute >> 4) & 0x07 : attribute >> 4];
      out.blink = source.blink && (attribute & 0x80) != 0;
    }
  }
}

}  // namespace tabulon::host
