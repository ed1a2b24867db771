// Code page 437, the PC's character set, as Unicode and UTF-8.
//
// The characters of the standard font: the screen's glyph table
// (screen_glyphs.h), through which every text output maps cell bytes,
// starts from them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tabulon::host {

// The Unicode character the VGA draws for a byte (00h: a space).
char32_t Cp437ToUnicode(std::uint8_t code);

// Pre: i < text.size(). Decodes the UTF-8 code point at `i`, advancing
// past it; a malformed or cut sequence gives U+FFFD and one byte.
char32_t NextCodePoint(std::string_view text, std::size_t& i);

// Appends a code point as UTF-8 (surrogates and values past U+10FFFF as U+FFFD).
void AppendUtf8(std::string& out, char32_t cp);

// Appends the glyph of a byte as UTF-8.
void AppendCp437(std::string& out, std::uint8_t code);

// The three bytes that draw an empty cell: 00h, 20h and FFh.
bool IsBlankCode(std::uint8_t code);

}  // namespace tabulon::host
