/*
 * Copies the platform's text page, font, palette, cursor and mouse pointer into a ScreenState,
 * compares such captures part by part, and decodes single cells from them. CaptureScreen alone
 * reads the live platform state; the comparisons and ShowCell work on the captured values, so
 * their answers hold until the next capture overwrites them.
 */
#include "host/core/screen_capture.h"

#include <cstring>

#include "platform/mouse.h"

namespace tabulon::host {
namespace {

inline constexpr std::uint8_t kMonochromeMode = 7;
inline constexpr std::uint8_t kBlinkBit = 0x80;

}  // namespace

void CaptureScreen(ScreenState& state) {
  const platform::VideoState& video = platform::Video();
  const std::uint16_t segment =
      video.mode == kMonochromeMode ? platform::kMonoTextSegment : platform::kColorTextSegment;
  std::memcpy(state.cells, platform::TextPage(segment), sizeof state.cells);
  std::memcpy(state.font, video.font, sizeof state.font);
  // Keeps the six colour bits, so C7h is stored as 07h and a change in the top two bits alone
  // never makes two captures differ.
  for (int i = 0; i < 16; ++i) state.palette[i] = video.palette[i] & 0x3F;
  state.blink = video.blink;
  const platform::CursorShape cursor = platform::HardwareCursor();
  state.cursor_visible = cursor.visible;
  state.cursor_first_line = cursor.first_line;
  state.cursor_last_line = cursor.last_line;
  state.cursor_column = video.cursor_column;
  state.cursor_row = video.cursor_row;
  state.pointer_visible = platform::PointerVisible();
  state.pointer_column = static_cast<std::uint8_t>(platform::PointerColumn());
  state.pointer_row = static_cast<std::uint8_t>(platform::PointerRow());
}

bool SameLook(const ScreenState& a, const ScreenState& b) {
  return a.blink == b.blink && std::memcmp(a.font, b.font, sizeof a.font) == 0 &&
         std::memcmp(a.palette, b.palette, sizeof a.palette) == 0;
}

bool SamePointer(const ScreenState& a, const ScreenState& b) {
  return a.pointer_visible == b.pointer_visible && a.pointer_column == b.pointer_column &&
         a.pointer_row == b.pointer_row;
}

bool SameCursor(const ScreenState& a, const ScreenState& b) {
  return a.cursor_visible == b.cursor_visible && a.cursor_first_line == b.cursor_first_line &&
         a.cursor_last_line == b.cursor_last_line && a.cursor_column == b.cursor_column &&
         a.cursor_row == b.cursor_row;
}

bool operator==(const ScreenState& a, const ScreenState& b) {
  return SameLook(a, b) && SamePointer(a, b) && SameCursor(a, b) &&
         std::memcmp(a.cells, b.cells, sizeof a.cells) == 0;
}

ShownCell ShowCell(const ScreenState& state, int column, int row) {
  if (column < 0 || column >= platform::kScreenColumns || row < 0 || row >= platform::kScreenRows) return {};
  // Two bytes per cell, character first: column 79, row 24 gives (24 * 80 + 79) * 2 = 3998.
  const int offset = (row * platform::kScreenColumns + column) * 2;
  std::uint8_t attribute = state.cells[offset + 1];
  // The pointer counts from 1, the arguments from 0, hence the + 1. The XOR changes the local copy
  // only: 07h becomes 70h, and bits 7 and 3 keep their values.
  if (state.pointer_visible && state.pointer_column == column + 1 && state.pointer_row == row + 1)
    attribute ^= kPointerXor;
  ShownCell cell;
  cell.ch = state.cells[offset];
  cell.foreground = attribute & 0x0F;
  // Attribute F1h gives background 7 and blinks with blinking on, background 15 and steady with it
  // off.
  cell.background = state.blink ? (attribute >> 4) & 0x07 : attribute >> 4;
  cell.blinks = state.blink && (attribute & kBlinkBit) != 0;
  return cell;
}

}  // namespace tabulon::host
