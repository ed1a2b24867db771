// The PC's standard 8 x 16 glyphs, read from the system's console font data.
//
// Debian ships the VGA font as a gzip-compressed PC Screen Font, version 1
// or 2, in the package console-data. When the font carries a Unicode table
// each code page 437 character takes the glyph that the table names for it,
// so a font in another glyph order still gives the PC's characters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/video.h"

namespace tabulon::host {

inline constexpr const char kConsoleFontPath[] = "/usr/share/consolefonts/default8x16.psf.gz";

using FontGlyphs = std::uint8_t[platform::kFontChars][platform::kGlyphRows];

// Reads a PSF1 or PSF2 font of at least 256 glyphs, 8 pixels wide and 16
// rows high (gzip-compressed or plain). False with a message naming the file
// when it is missing, unreadable or of another shape; `glyphs` then holds
// zeros.
bool ReadConsoleFont(const std::string& path, FontGlyphs& glyphs, std::string& error);  // console_font_file.cpp

// The same for a font already in memory (uncompressed); `name` is the font's
// name in the message.
bool DecodeConsoleFont(const std::vector<std::uint8_t>& data, const std::string& name, FontGlyphs& glyphs,
                       std::string& error);

}  // namespace tabulon::host
