// The VGA text-mode picture: capture, colour map and scanline drawing.
//
// Per frame the palette registers become sixteen pixel colours. Per cell row
// each cell becomes a CellPaint (glyph, foreground, background, whether its
// ninth column repeats its eighth, whether the cursor covers it); then each
// of the row's 16 scanlines is drawn left to right, a glyph byte at a time,
// through a table that spreads the byte's bits into eight pixel masks.
#include "host/vga/vga_render.h"

#include <algorithm>
#include <array>
#include <cstring>


namespace tabulon::host {
namespace {

using platform::kFontChars;
using platform::kGlyphRows;
using platform::kScreenColumns;
using platform::kScreenRows;

inline constexpr std::uint8_t kBlinkBit = 0x80;
inline constexpr std::uint8_t kLineGraphicsFirst = 0xC0;  // C0h..DFh extend into the ninth column
inline constexpr std::uint8_t kLineGraphicsLast = 0xDF;
inline constexpr std::uint64_t kCharacterBlinkFrames = 32;
inline constexpr std::uint64_t kCursorBlinkFrames = 16;

// kBitMasks[b][i]: all ones when bit 7 - i of b is set (bit 7 is the
// leftmost pixel), zero otherwise.
using MaskRow = std::array<std::uint32_t, 8>;
constexpr std::array<MaskRow, 256> MakeBitMasks() {
  std::array<MaskRow, 256> masks{};
  for (int b = 0; b < 256; ++b)
    for (int i = 0; i < 8; ++i) masks[b][i] = (b & (0x80 >> i)) ? 0xFFFFFFFFu : 0u;
  return masks;
}
constexpr std::array<MaskRow, 256> kBitMasks = MakeBitMasks();

struct CellPaint {
  const std::uint8_t* glyph;  // 16 rows; nullptr while a blinking character is hidden
  std::uint32_t background;
  std::uint32_t difference;   // foreground ^ background
  std::uint32_t ninth_mask;   // all ones when the ninth column repeats the eighth
  bool cursor;                // the cursor's scan lines cover this cell
};

constexpr std::uint8_t kBlankGlyph[kGlyphRows] = {};

CellPaint PaintCell(const ScreenState& state, const ColorMap& colors, BlinkPhase phase, int column, int row) {
  const ShownCell cell = ShowCell(state, column, row);
  const std::uint8_t ch = cell.ch;
  CellPaint paint;
  paint.glyph = cell.blinks && !phase.characters_shown ? kBlankGlyph : state.font[ch];
  paint.background = colors.pixel[cell.background];
  paint.difference = colors.pixel[cell.foreground] ^ paint.background;
  paint.ninth_mask = ch >= kLineGraphicsFirst && ch <= kLineGraphicsLast ? 0xFFFFFFFFu : 0u;
  paint.cursor = state.cursor_visible && phase.cursor_shown && state.cursor_column == column &&
                 state.cursor_row == row;
  return paint;
}

bool OnCursorLine(const ScreenState& state, int line) {
  return line >= state.cursor_first_line && line <= state.cursor_last_line;
}

// One scanline of one cell: nine pixels from `bits` (bit 7 leftmost),
// written straight out: `out` aliases nothing read here (__restrict), so
// the compiler keeps the pixels in vector registers.
inline void DrawCellLine(const CellPaint& paint, std::uint8_t bits, std::uint32_t* __restrict out) {
  const std::uint32_t bg = paint.background, diff = paint.difference;
  const MaskRow& masks = kBitMasks[bits];
  for (int i = 0; i < 8; ++i) out[i] = bg ^ (masks[i] & diff);
  out[8] = bg ^ (paint.ninth_mask & masks[7] & diff);
}

void RenderRow(const ScreenState& state, const ColorMap& colors, BlinkPhase phase, int row,
               std::uint32_t* pixels, std::size_t pitch) {
  CellPaint paints[kScreenColumns];
  for (int column = 0; column < kScreenColumns; ++column)
    paints[column] = PaintCell(state, colors, phase, column, row);
  for (int line = 0; line < kCellHeight; ++line) {
    std::uint32_t* out = pixels + (static_cast<std::size_t>(row) * kCellHeight + line) * pitch;
    const bool cursor_line = OnCursorLine(state, line);
    for (int column = 0; column < kScreenColumns; ++column, out += kCellWidth) {
      const CellPaint& paint = paints[column];
      // The cursor enters the font data as all ones, so its ninth column
      // follows the same line-graphics rule as the character's.
      DrawCellLine(paint, cursor_line && paint.cursor ? 0xFF : paint.glyph[line], out);
    }
  }
}

std::uint32_t RowBit(int row) { return (row >= 0 && row < kScreenRows) ? 1u << row : 0u; }

std::uint32_t RowsWithChangedCells(const ScreenState& before, const ScreenState& now) {
  std::uint32_t rows = 0;
  constexpr std::size_t kRowBytes = kScreenColumns * 2;
  for (int row = 0; row < kScreenRows; ++row)
    if (std::memcmp(before.cells + row * kRowBytes, now.cells + row * kRowBytes, kRowBytes) != 0)
      rows |= RowBit(row);
  return rows;
}

}  // namespace

BlinkPhase BlinkPhaseAt(std::uint64_t frame) {
  BlinkPhase phase;
  phase.characters_shown = frame % kCharacterBlinkFrames < kCharacterBlinkFrames / 2;
  phase.cursor_shown = frame % kCursorBlinkFrames < kCursorBlinkFrames / 2;
  return phase;
}

std::uint64_t NextBlinkChange(std::uint64_t frame) {
  constexpr std::uint64_t kHalf = kCursorBlinkFrames / 2;  // both periods change on its multiples
  return (frame / kHalf + 1) * kHalf;
}

std::uint32_t BlinkingRows(const ScreenState& state) {
  std::uint32_t rows = state.cursor_visible ? RowBit(state.cursor_row) : 0u;
  if (!state.blink) return rows;
  // The pointer's XOR keeps bit 7, so the cells' own attributes tell.
  constexpr std::size_t kRowBytes = kScreenColumns * 2;
  for (int row = 0; row < kScreenRows; ++row)
    for (std::size_t i = 1; i < kRowBytes; i += 2)
      if (state.cells[row * kRowBytes + i] & kBlinkBit) {
        rows |= RowBit(row);
        break;
      }
  return rows;
}

bool NeedsBlinkTimer(const ScreenState& state) { return BlinkingRows(state) != 0; }

ColorMap MapPalette(const ScreenState& state) {
  ColorMap map;
  for (int i = 0; i < 16; ++i) {
    const platform::Rgb rgb = platform::PaletteValueToRgb(state.palette[i] & 0x3F);
    map.pixel[i] = (std::uint32_t{rgb.r} << 16) | (std::uint32_t{rgb.g} << 8) | rgb.b;
  }
  return map;
}

void RenderScreen(const ScreenState& state, BlinkPhase phase, std::uint32_t* pixels, std::size_t pitch,
                  std::uint32_t rows) {
  if (pitch < static_cast<std::size_t>(kScreenWidth)) return;
  const ColorMap colors = MapPalette(state);
  for (int row = 0; row < kScreenRows; ++row)
    if (rows & RowBit(row)) RenderRow(state, colors, phase, row, pixels, pitch);
}

std::uint32_t ChangedRows(const ScreenState& before, const ScreenState& now) {
  if (!SameLook(before, now)) return kAllRows;
  std::uint32_t rows = RowsWithChangedCells(before, now);
  if (!SamePointer(before, now)) {
    if (before.pointer_visible) rows |= RowBit(before.pointer_row - 1);
    if (now.pointer_visible) rows |= RowBit(now.pointer_row - 1);
  }
  if (!SameCursor(before, now)) rows |= RowBit(before.cursor_row) | RowBit(now.cursor_row);
  return rows;
}

std::uint32_t UpdateFrame(VgaFrame& frame, std::uint64_t elapsed_ms) {
  CaptureScreen(frame.current);
  const BlinkPhase phase =
      NeedsBlinkTimer(frame.current) ? BlinkPhaseAt(elapsed_ms * kFramesPerSecond / 1000) : BlinkPhase{};
  std::uint32_t rows = kAllRows;
  if (frame.drawn) {
    rows = ChangedRows(frame.shown, frame.current);
    if (phase.characters_shown != frame.shown_phase.characters_shown ||
        phase.cursor_shown != frame.shown_phase.cursor_shown)
      rows |= BlinkingRows(frame.current);
  }
  frame.pixels.resize(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
  if (rows != 0) RenderScreen(frame.current, phase, frame.pixels.data(), kScreenWidth, rows);
  frame.shown = frame.current;
  frame.shown_phase = phase;
  frame.drawn = true;
  return rows;
}

int BlinkTimeoutMs(const ScreenState& state, std::uint64_t elapsed_ms) {
  if (!NeedsBlinkTimer(state)) return kNoBlinkTimeout;
  const std::uint64_t next_frame = NextBlinkChange(elapsed_ms * kFramesPerSecond / 1000);
  const std::uint64_t next_ms = (next_frame * 1000 + kFramesPerSecond - 1) / kFramesPerSecond;
  return static_cast<int>(std::max<std::uint64_t>(next_ms > elapsed_ms ? next_ms - elapsed_ms : 0, 1));
}

}  // namespace tabulon::host
