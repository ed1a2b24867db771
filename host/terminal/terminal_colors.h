// Colours for the terminal: the PC's attribute nibbles through the palette
// registers to the VGA colour values, and those as the terminal takes them:
// 24-bit colour, or the nearest colour of xterm's 256-colour palette.
#pragma once

#include <cstdint>
#include <string>

#include "platform/video.h"

namespace tabulon::host {

enum class ColorMode : std::uint8_t { kTrueColor, kXterm256 };

// --colors truecolor|256 when given; otherwise 24-bit colour when COLORTERM
// says truecolor or 24bit, else 256 colours. False with a message for any
// other option value.
bool ChooseColorMode(const std::string& option, const char* colorterm, ColorMode& mode,
                     std::string& error);

// xterm's 256-colour palette: 0-15 the terminal's own (themeable) colours,
// 16-231 the 6 x 6 x 6 cube, 232-255 the grey ramp.
platform::Rgb Xterm256Rgb(std::uint8_t index);
// The nearest of colours 16-255 (fixed in every terminal), by squared
// distance in RGB.
std::uint8_t NearestXterm256(platform::Rgb rgb);

// A colour as the renderer sends it: 24-bit (kRgbColor | rrggbb) or an
// xterm palette index (kIndexedColor | index).
using TerminalColor = std::uint32_t;
inline constexpr TerminalColor kRgbColor = 0x01000000;
inline constexpr TerminalColor kIndexedColor = 0x02000000;

TerminalColor ToTerminalColor(platform::Rgb rgb, ColorMode mode);

// The terminal colour of each of the 16 colour numbers of an attribute
// nibble under the given palette registers.
struct AttributeColors {
  TerminalColor of[16];
};
AttributeColors MapPalette(const std::uint8_t (&palette)[16], ColorMode mode);

}  // namespace tabulon::host
