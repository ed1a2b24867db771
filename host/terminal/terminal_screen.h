// What the terminal should show of the emulated PC: each cell of the screen
// capture (screen_capture.h: the mode's page, the pointer over it, the blink
// switch decoded) with its character through the loaded font
// (host/core/screen_glyphs.h) and its colours through the palette registers
// (terminal_colors.h).
#pragma once

#include "host/core/screen_capture.h"
#include "host/terminal/terminal_colors.h"
#include "host/terminal/terminal_output.h"

namespace tabulon::host {

// `glyphs` holds 256 characters, one per code.
void ComposeScreen(const ScreenState& screen, const char32_t (&glyphs)[256], const AttributeColors& colors,
                   ScreenImage& image);

// Pre: `image` is `before` composed with the same glyphs and colours, and
// `screen` has the same font, palette and blink switch (SameLook). Composes
// only the cells whose character or attribute changed, and the pointer's
// cell in both captures; returns the rows composed (bit r: row r).
std::uint32_t ComposeScreenChanges(const ScreenState& before, const ScreenState& screen, const char32_t (&glyphs)[256],
                          const AttributeColors& colors, ScreenImage& image);

}  // namespace tabulon::host
