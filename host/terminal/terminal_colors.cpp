/*
 * Turns emulated PC palette values into tagged 32-bit terminal colours. MapPalette converts the
 * sixteen registers one by one through ToTerminalColor, which packs the RGB value directly or
 * searches the xterm palette, depending on the mode ChooseColorMode picked. Nothing is cached, so
 * in 256-colour mode a palette costs sixteen full searches.
 */
#include "host/terminal/terminal_colors.h"

namespace tabulon::host {
namespace {

// Intensities of the six steps of xterm's colour cube.
constexpr std::uint8_t kCubeLevels[6] = {0x00, 0x5F, 0x87, 0xAF, 0xD7, 0xFF};
constexpr int kCubeStart = 16;
constexpr int kGreyStart = 232;

// The sixteen system colours as xterm shows them by default (only used to
// answer Xterm256Rgb for 0-15; NearestXterm256 never picks them).
constexpr platform::Rgb kSystemColors[16] = {
    {0x00, 0x00, 0x00}, {0xCD, 0x00, 0x00}, {0x00, 0xCD, 0x00}, {0xCD, 0xCD, 0x00},
    {0x00, 0x00, 0xEE}, {0xCD, 0x00, 0xCD}, {0x00, 0xCD, 0xCD}, {0xE5, 0xE5, 0xE5},
    {0x7F, 0x7F, 0x7F}, {0xFF, 0x00, 0x00}, {0x00, 0xFF, 0x00}, {0xFF, 0xFF, 0x00},
    {0x5C, 0x5C, 0xFF}, {0xFF, 0x00, 0xFF}, {0x00, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF},
};

int SquaredDistance(platform::Rgb a, platform::Rgb b) {
  const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

}  // namespace

// On failure `mode` is left untouched; a null `colorterm` counts as empty and gives 256 colours.
bool ChooseColorMode(const std::string& option, const char* colorterm, ColorMode& mode,
                     std::string& error) {
  if (option == "truecolor" || option == "24bit") {
    mode = ColorMode::kTrueColor;
  } else if (option == "256") {
    mode = ColorMode::kXterm256;
  } else if (option.empty()) {
    const std::string said = colorterm ? colorterm : "";
    mode = (said == "truecolor" || said == "24bit") ? ColorMode::kTrueColor : ColorMode::kXterm256;
  } else {
    error = "--colors takes truecolor or 256, not '" + option + "'";
    return false;
  }
  return true;
}

platform::Rgb Xterm256Rgb(std::uint8_t index) {
  if (index < kCubeStart) return kSystemColors[index];
  if (index >= kGreyStart) {
    const auto v = static_cast<std::uint8_t>(8 + 10 * (index - kGreyStart));
    return {v, v, v};
  }
  // Red is the most significant base-6 digit: index 110 gives 94, digits 2, 3, 4, so 87h, AFh,
  // D7h.
  const int cube = index - kCubeStart;
  return {kCubeLevels[cube / 36], kCubeLevels[cube / 6 % 6], kCubeLevels[cube % 6]};
}

std::uint8_t NearestXterm256(platform::Rgb rgb) {
  int best = kCubeStart, best_distance = SquaredDistance(rgb, Xterm256Rgb(kCubeStart));
  // The counter is an int because a std::uint8_t would wrap before reaching 256 and never end the
  // loop.
  for (int i = kCubeStart + 1; i < 256; ++i) {
    const int d = SquaredDistance(rgb, Xterm256Rgb(static_cast<std::uint8_t>(i)));
    // Strictly less, so a tie keeps the lower index: grey 4,4,4 is 48 from both 16 and 232 and
    // yields 16.
    if (d < best_distance) best = i, best_distance = d;
  }
  return static_cast<std::uint8_t>(best);
}

TerminalColor ToTerminalColor(platform::Rgb rgb, ColorMode mode) {
  if (mode == ColorMode::kXterm256) return kIndexedColor | NearestXterm256(rgb);
  // The tag in the top byte keeps black (01000000h) distinct from zero and from any indexed
  // colour.
  return kRgbColor | (TerminalColor(rgb.r) << 16) | (TerminalColor(rgb.g) << 8) | rgb.b;
}

AttributeColors MapPalette(const std::uint8_t (&palette)[16], ColorMode mode) {
  AttributeColors colors{};
  for (int i = 0; i < 16; ++i)
    colors.of[i] = ToTerminalColor(platform::PaletteValueToRgb(palette[i] & 0x3F), mode);
  return colors;
}

}  // namespace tabulon::host
