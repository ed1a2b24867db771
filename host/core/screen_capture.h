// The one capture of the emulated screen that every renderer reads (the
// VGA picture of the window host and the screenshots, the terminal's cells):
// everything the picture depends on, copied out of the platform as plain
// values, so a host can also tell whether anything changed since its last
// frame.
//
// The page shown is the one of the video mode: the monochrome page in mode
// 7, the colour page in every other mode. A cell's look (ShowCell) is
// decoded here once for every renderer:
//   attribute bits 7    blink (blinking on) or bright background (blinking off)
//                  6-4  background colour 0-7
//                  3-0  foreground colour 0-15
// and the mouse driver's pointer shows its cell with the attribute XOR 77h,
// as the PC's text pointer does; video memory never holds it.
#pragma once

#include <cstdint>

#include "platform/memory.h"
#include "platform/video.h"

namespace tabulon::host {

inline constexpr std::uint8_t kPointerXor = 0x77;

struct ScreenState {
  std::uint8_t cells[platform::kTextPageBytes] = {};  // character, attribute, ...
  std::uint8_t font[platform::kFontChars][platform::kGlyphRows] = {};
  std::uint8_t palette[16] = {};     // 6-bit colour values
  bool blink = true;                 // bit 7 blinks (true) or brightens the background
  bool cursor_visible = false;
  std::uint8_t cursor_first_line = 0;  // scan lines of the cell, 0..31 as the CRTC holds them
  std::uint8_t cursor_last_line = 0;
  std::uint8_t cursor_column = 0;    // 0-based
  std::uint8_t cursor_row = 0;
  bool pointer_visible = false;
  std::uint8_t pointer_column = 1;   // 1-based, as the driver reports
  std::uint8_t pointer_row = 1;
};

// The platform's current screen.
void CaptureScreen(ScreenState& state);

// Parts of two captures that look the same: font, palette and blink switch;
// the pointer; the hardware cursor. Equal captures agree in these and cells.
bool SameLook(const ScreenState& a, const ScreenState& b);
bool SamePointer(const ScreenState& a, const ScreenState& b);
bool SameCursor(const ScreenState& a, const ScreenState& b);
bool operator==(const ScreenState& a, const ScreenState& b);
inline bool operator!=(const ScreenState& a, const ScreenState& b) { return !(a == b); }

// One cell as every renderer shows it: the pointer's XOR applied, the
// colours decoded under the blink switch.
struct ShownCell {
  std::uint8_t ch = 0;
  std::uint8_t foreground = 0;  // colour numbers 0-15, through the palette registers
  std::uint8_t background = 0;
  bool blinks = false;          // shown only in the first half of each blink period
};
// Column 0-79, row 0-24 (a cell off the screen is a blank black one).
ShownCell ShowCell(const ScreenState& state, int column, int row);

}  // namespace tabulon::host
