#include "host/core/screen_glyphs.h"

#include <algorithm>
#include <bitset>
#include <cstdlib>
#include <cstring>

#include "host/core/cp437.h"

namespace tabulon::host {
namespace {

// Characters a redefined glyph is most likely meant to be, each drawn by the
// standard glyph of the code given (the cross by the letter X, which is one).
// Earlier rows win ties, and all of them win ties with the whole font.
struct Candidate {
  char32_t glyph;
  std::uint8_t standard_code;
};
constexpr Candidate kCandidates[] = {
    // character   drawn as
    {U'\u221A', 0xFB},  // √ radical sign
    {U'\u00B2', 0xFD},  // ² raised 2
    {U'\u2022', 0x07},  // • round dot
    {U'\u2715', 0x58},  // ✕ diagonal cross
    {U'\u00B7', 0xFA},  // · middle dot
    {U'\u2219', 0xF9},  // ∙ bullet operator
    {U'\u25A0', 0xFE},  // ■ small square
    {U'\u25CB', 0x09},  // ○ circle
    {U'\u2588', 0xDB},  // █ full block
};
static_assert(sizeof(kCandidates) / sizeof(kCandidates[0]) == 9, "nine candidate characters");

constexpr int kMaxRowShift = 2;
constexpr int kMaxColumnShift = 1;

// Pixels that differ between a and b moved by (dx, dy), plus one per step
// moved, so that an unshifted match ranks first.
int ShiftedDistance(const GlyphRows& a, const GlyphRows& b, int dx, int dy) {
  int distance = std::abs(dx) + std::abs(dy);
  for (int row = 0; row < platform::kGlyphRows; ++row) {
    const int from = row - dy;
    unsigned moved = (from >= 0 && from < platform::kGlyphRows) ? b[from] : 0u;
    moved = dx >= 0 ? (moved >> dx) : ((moved << -dx) & 0xFFu);
    distance += static_cast<int>(std::bitset<8>(a[row] ^ moved).count());
  }
  return distance;
}

int Distance(const GlyphRows& a, const GlyphRows& b) {
  int best = ShiftedDistance(a, b, 0, 0);
  for (int dy = -kMaxRowShift; dy <= kMaxRowShift; ++dy)
    for (int dx = -kMaxColumnShift; dx <= kMaxColumnShift; ++dx)
      best = std::min(best, ShiftedDistance(a, b, dx, dy));
  return best;
}

bool IsEmpty(const GlyphRows& bitmap) {
  return std::all_of(bitmap, bitmap + platform::kGlyphRows, [](std::uint8_t row) { return row == 0; });
}

// What a terminal without UTF-8 is sent for each code page 437 character
// outside printable ASCII: an ASCII byte (kAscii) or the byte that draws it
// in the line-drawing set (kLines: j k l m corners, n cross, q horizontal,
// x vertical, t u v w tees, a checkerboard, ` diamond, f degree, g
// plus-minus, y z less/greater-equal, { pi, } pound, ~ centred dot, o and s
// the top and bottom scan lines).
enum StandInSet : bool { kAscii = false, kLines = true };
struct StandIn {
  char byte;
  StandInSet set;
};
constexpr StandIn kLowStandIns[32] = {
    {' ', kAscii}, {'o', kAscii}, {'o', kAscii}, {'*', kAscii}, {'`', kLines}, {'*', kAscii}, {'*', kAscii}, {'~', kLines},  // 00-07
    {'#', kAscii}, {'o', kAscii}, {'#', kAscii}, {'*', kAscii}, {'*', kAscii}, {'*', kAscii}, {'*', kAscii}, {'*', kAscii},  // 08-0F
    {'>', kAscii}, {'<', kAscii}, {'|', kAscii}, {'!', kAscii}, {'P', kAscii}, {'S', kAscii}, {'-', kAscii}, {'|', kAscii},  // 10-17
    {'^', kAscii}, {'v', kAscii}, {'>', kAscii}, {'<', kAscii}, {'m', kLines}, {'-', kAscii}, {'^', kAscii}, {'v', kAscii},  // 18-1F
};
constexpr StandIn kDeleteStandIn = {'^', kAscii};  // 7F, the house
constexpr StandIn kHighStandIns[128] = {
    {'C', kAscii}, {'u', kAscii}, {'e', kAscii}, {'a', kAscii}, {'a', kAscii}, {'a', kAscii}, {'a', kAscii}, {'c', kAscii},  // 80-87
    {'e', kAscii}, {'e', kAscii}, {'e', kAscii}, {'i', kAscii}, {'i', kAscii}, {'i', kAscii}, {'A', kAscii}, {'A', kAscii},  // 88-8F
    {'E', kAscii}, {'a', kAscii}, {'A', kAscii}, {'o', kAscii}, {'o', kAscii}, {'o', kAscii}, {'u', kAscii}, {'u', kAscii},  // 90-97
    {'y', kAscii}, {'O', kAscii}, {'U', kAscii}, {'c', kAscii}, {'}', kLines}, {'Y', kAscii}, {'P', kAscii}, {'f', kAscii},  // 98-9F
    {'a', kAscii}, {'i', kAscii}, {'o', kAscii}, {'u', kAscii}, {'n', kAscii}, {'N', kAscii}, {'a', kAscii}, {'o', kAscii},  // A0-A7
    {'?', kAscii}, {'-', kAscii}, {'-', kAscii}, {'%', kAscii}, {'%', kAscii}, {'!', kAscii}, {'<', kAscii}, {'>', kAscii},  // A8-AF
    {'a', kLines}, {'a', kLines}, {'a', kLines}, {'x', kLines}, {'u', kLines}, {'u', kLines}, {'u', kLines}, {'k', kLines},  // B0-B7
    {'k', kLines}, {'u', kLines}, {'x', kLines}, {'k', kLines}, {'j', kLines}, {'j', kLines}, {'j', kLines}, {'k', kLines},  // B8-BF
    {'m', kLines}, {'v', kLines}, {'w', kLines}, {'t', kLines}, {'q', kLines}, {'n', kLines}, {'t', kLines}, {'t', kLines},  // C0-C7
    {'m', kLines}, {'l', kLines}, {'v', kLines}, {'w', kLines}, {'t', kLines}, {'q', kLines}, {'n', kLines}, {'v', kLines},  // C8-CF
    {'v', kLines}, {'w', kLines}, {'w', kLines}, {'m', kLines}, {'m', kLines}, {'l', kLines}, {'l', kLines}, {'n', kLines},  // D0-D7
    {'n', kLines}, {'j', kLines}, {'l', kLines}, {'a', kLines}, {'s', kLines}, {'|', kAscii}, {'|', kAscii}, {'o', kLines},  // D8-DF
    {'a', kAscii}, {'B', kAscii}, {'G', kAscii}, {'{', kLines}, {'S', kAscii}, {'s', kAscii}, {'u', kAscii}, {'t', kAscii},  // E0-E7
    {'F', kAscii}, {'O', kAscii}, {'O', kAscii}, {'d', kAscii}, {'8', kAscii}, {'f', kAscii}, {'e', kAscii}, {'n', kAscii},  // E8-EF
    {'=', kAscii}, {'g', kLines}, {'z', kLines}, {'y', kLines}, {'|', kAscii}, {'|', kAscii}, {'/', kAscii}, {'~', kAscii},  // F0-F7
    {'f', kLines}, {'~', kLines}, {'~', kLines}, {'v', kAscii}, {'n', kAscii}, {'2', kAscii}, {'#', kAscii}, {' ', kAscii},  // F8-FF
};

// The candidates that are no code page 437 character.
constexpr char32_t kDiagonalCross = U'\u2715';

char32_t FromStandIn(StandIn stand_in) {
  return stand_in.set == kLines ? kLineDrawing | static_cast<char32_t>(stand_in.byte) : stand_in.byte;
}

// Pre: code is outside printable ASCII.
StandIn StandInOf(std::uint8_t code) {
  if (code < 0x20) return kLowStandIns[code];
  if (code >= 0x80) return kHighStandIns[code - 0x80];
  return kDeleteStandIn;
}

}  // namespace

char32_t NarrowGlyph(char32_t glyph) {
  if (glyph >= 0x20 && glyph < 0x7F) return glyph;
  if (glyph == kDiagonalCross) return U'x';
  for (int code = 0; code < platform::kFontChars; ++code) {
    const auto byte = static_cast<std::uint8_t>(code);
    if (Cp437ToUnicode(byte) == glyph && (byte < 0x20 || byte >= 0x7F)) return FromStandIn(StandInOf(byte));
  }
  return U'?';
}

char32_t MatchGlyph(const GlyphRows& bitmap, const FontBitmaps& standard) {
  if (IsEmpty(bitmap)) return U' ';
  char32_t best = U' ';
  int best_distance = 1 << 30;
  for (const Candidate& candidate : kCandidates) {
    const int d = Distance(bitmap, standard[candidate.standard_code]);
    if (d < best_distance) best = candidate.glyph, best_distance = d;
  }
  for (int code = 1; code < platform::kFontChars; ++code) {
    if (IsBlankCode(static_cast<std::uint8_t>(code))) continue;
    const int d = Distance(bitmap, standard[code]);
    if (d < best_distance) best = Cp437ToUnicode(static_cast<std::uint8_t>(code)), best_distance = d;
  }
  return best;
}

void UpdateGlyphTable(GlyphTable& table, const FontBitmaps& font, const FontBitmaps& standard) {
  if (table.built && table.matched && std::memcmp(table.font, font, sizeof(table.font)) == 0) return;
  for (int code = 0; code < platform::kFontChars; ++code) {
    const bool standard_glyph = std::memcmp(font[code], standard[code], sizeof(font[code])) == 0;
    table.of[code] = standard_glyph ? Cp437ToUnicode(static_cast<std::uint8_t>(code))
                                    : MatchGlyph(font[code], standard);
    table.narrow[code] = NarrowGlyph(table.of[code]);
  }
  std::memcpy(table.font, font, sizeof(table.font));
  table.built = true;
  table.matched = true;
}

void UpdateScreenGlyphs(GlyphTable& table, const FontBitmaps& font) {
  const FontBitmaps& standard = platform::StandardFont();
  const bool installed = std::any_of(&standard[0][0], &standard[0][0] + sizeof(FontBitmaps),
                                     [](std::uint8_t row) { return row != 0; });
  if (installed) {
    UpdateGlyphTable(table, font, standard);
    return;
  }
  if (table.built && !table.matched) return;
  for (int code = 0; code < platform::kFontChars; ++code) {
    table.of[code] = Cp437ToUnicode(static_cast<std::uint8_t>(code));
    table.narrow[code] = NarrowGlyph(table.of[code]);
  }
  std::memset(table.font, 0, sizeof(table.font));
  table.built = true;
  table.matched = false;
}

const GlyphTable& ScreenGlyphs() {
  static GlyphTable table;
  UpdateScreenGlyphs(table, platform::Video().font);
  return table;
}

void AppendCellText(std::string& out, const GlyphTable& table, std::uint8_t code) {
  const char32_t shown = table.of[code];
  AppendUtf8(out, shown == U'\u00A0' ? U' ' : shown);
}

}  // namespace tabulon::host
