#include "host/core/console_font.h"

#include <cstring>
#include <vector>

#include "host/core/cp437.h"

namespace tabulon::host {
namespace {

// PSF1 header: 36h 04h, mode, bytes per glyph.
//   mode bit 0: 512 glyphs instead of 256; bits 1-2: a Unicode table follows
//   the glyphs (UCS-2 little-endian, FFFEh starts a sequence, FFFFh ends a glyph).
// PSF2 header: 72h B5h 4Ah 86h, then little-endian 32-bit version, header
//   size, flags (bit 0: a Unicode table in UTF-8 follows, FEh starts a
//   sequence, FFh ends a glyph), glyph count, bytes per glyph, height, width.
struct FontLayout {
  std::size_t glyph_offset = 0;
  std::size_t glyph_count = 0;
  std::size_t glyph_bytes = 0;
  std::size_t height = 0;
  std::size_t width = 0;
  bool has_table = false;
  bool utf8_table = false;  // PSF2's table; PSF1's is UCS-2
};

std::uint32_t Le32(const std::vector<std::uint8_t>& data, std::size_t at) {
  return std::uint32_t(data[at]) | std::uint32_t(data[at + 1]) << 8 | std::uint32_t(data[at + 2]) << 16 |
         std::uint32_t(data[at + 3]) << 24;
}

// Pre: none. Grammar: a PSF1 or PSF2 header as above.
bool ParseLayout(const std::vector<std::uint8_t>& data, FontLayout& layout) {
  if (data.size() >= 4 && data[0] == 0x36 && data[1] == 0x04) {
    layout.glyph_offset = 4;
    layout.glyph_count = (data[2] & 1) ? 512 : 256;
    layout.glyph_bytes = data[3];
    layout.height = data[3];
    layout.width = 8;
    layout.has_table = (data[2] & 0x06) != 0;
    return true;
  }
  if (data.size() >= 32 && data[0] == 0x72 && data[1] == 0xB5 && data[2] == 0x4A && data[3] == 0x86) {
    layout.glyph_offset = Le32(data, 8);
    layout.has_table = (Le32(data, 12) & 1) != 0;
    layout.utf8_table = true;
    layout.glyph_count = Le32(data, 16);
    layout.glyph_bytes = Le32(data, 20);
    layout.height = Le32(data, 24);
    layout.width = Le32(data, 28);
    return true;
  }
  return false;
}

bool FitsVga(const FontLayout& layout, std::size_t file_bytes) {
  if (layout.height != platform::kGlyphRows || layout.width == 0 || layout.width > 8) return false;
  if (layout.glyph_bytes != platform::kGlyphRows || layout.glyph_count < platform::kFontChars) return false;
  const std::uint64_t end = std::uint64_t(layout.glyph_offset) + std::uint64_t(layout.glyph_count) * layout.glyph_bytes;
  return layout.glyph_offset >= (layout.utf8_table ? 32 : 4) && end <= file_bytes;
}

// Decodes one UTF-8 character at `at`; false at a malformed one.
bool NextUtf8(const std::vector<std::uint8_t>& data, std::size_t& at, char32_t& cp) {
  const std::uint8_t lead = data[at];
  const int extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
  if (extra < 0 || at + extra >= data.size()) return false;
  cp = extra == 0 ? lead : lead & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) {
    if ((data[at + i] & 0xC0) != 0x80) return false;
    cp = cp << 6 | (data[at + i] & 0x3F);
  }
  at += extra + 1;
  return true;
}

struct TableEntry {
  char32_t cp;
  std::size_t glyph;
};

// The single characters of the Unicode table (sequences are skipped: no
// code page 437 character is one).
std::vector<TableEntry> ReadTable(const std::vector<std::uint8_t>& data, const FontLayout& layout) {
  std::vector<TableEntry> table;
  std::size_t at = layout.glyph_offset + layout.glyph_count * layout.glyph_bytes;
  std::size_t glyph = 0;
  bool in_sequence = false;
  while (glyph < layout.glyph_count && at + (layout.utf8_table ? 0 : 1) < data.size()) {
    char32_t cp = 0;
    if (layout.utf8_table) {
      if (data[at] == 0xFF || data[at] == 0xFE) {
        cp = data[at] == 0xFF ? 0xFFFF : 0xFFFE;
        ++at;
      } else if (!NextUtf8(data, at, cp)) {
        break;
      }
    } else {
      cp = char32_t(data[at]) | char32_t(data[at + 1]) << 8;
      at += 2;
    }
    if (cp == 0xFFFF) {
      ++glyph;
      in_sequence = false;
    } else if (cp == 0xFFFE) {
      in_sequence = true;
    } else if (!in_sequence) {
      table.push_back({cp, glyph});
    }
  }
  return table;
}

// The glyph for each code: its own position unless the table says that
// position holds another character and names the one for this code. Code 0
// has no character to look up (the VGA draws it blank) and keeps glyph 0.
std::size_t GlyphFor(std::uint8_t code, const std::vector<TableEntry>& table) {
  if (table.empty() || code == 0) return code;
  const char32_t wanted = Cp437ToUnicode(code);
  std::size_t found = code;
  bool found_elsewhere = false;
  for (const TableEntry& entry : table) {
    if (entry.cp != wanted) continue;
    if (entry.glyph == code) return code;
    if (!found_elsewhere) found = entry.glyph;
    found_elsewhere = true;
  }
  return found;
}

}  // namespace

bool DecodeConsoleFont(const std::vector<std::uint8_t>& data, const std::string& name, FontGlyphs& glyphs,
                       std::string& error) {
  std::memset(glyphs, 0, sizeof glyphs);
  FontLayout layout;
  if (!ParseLayout(data, layout) || !FitsVga(layout, data.size())) {
    error = name + " is not a PC Screen Font of 256 glyphs, 8 x 16 pixels";
    return false;
  }
  const std::vector<TableEntry> table = layout.has_table ? ReadTable(data, layout) : std::vector<TableEntry>();
  for (int code = 0; code < platform::kFontChars; ++code) {
    const std::size_t glyph = GlyphFor(static_cast<std::uint8_t>(code), table);
    std::memcpy(glyphs[code], &data[layout.glyph_offset + glyph * layout.glyph_bytes], platform::kGlyphRows);
  }
  return true;
}

}  // namespace tabulon::host
