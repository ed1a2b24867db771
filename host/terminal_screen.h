// What the terminal should show of the emulated PC: each cell of the colour
// text page with its character through the loaded font (terminal_glyphs.h)
// and its colours through the palette registers (terminal_colors.h), and the
// mouse driver's pointer on top.
//
// Attribute byte of a cell (bits):
//   7    blink (blinking on) or bright background (blinking off)
//   6-4  background colour 0-7
//   3-0  foreground colour 0-15
// The pointer shows its cell with the attribute XOR 77h, as the PC's text
// pointer does; video memory never holds it.
#pragma once

#include <cstdint>

#include "host/terminal_colors.h"
#include "host/terminal_output.h"

namespace tabulon::host {

inline constexpr std::uint8_t kPointerXor = 0x77;

struct ScreenSource {
  const std::uint8_t* page = nullptr;  // 80 x 25 cells of (character, attribute)
  const char32_t* glyphs = nullptr;    // 256 characters, one per code
  AttributeColors colors{};
  bool blink = true;                   // bit 7 blinks (else: bright background)
  bool pointer_visible = false;
  int pointer_column = 1, pointer_row = 1;  // 1-based
};

void ComposeScreen(const ScreenSource& source, ScreenImage& image);

}  // namespace tabulon::host
