// The emulated screen as a VGA adapter draws text mode 3: 720 x 400 pixels,
// 80 x 25 cells of 9 x 16 pixels, 70 frames a second.
//
// Drawing pipeline (vga_render.cpp):
//   1. CaptureScreen (screen_capture.h) copies everything the picture
//      depends on out of the platform (text page, font memory, palette
//      registers, blink switch, CRT controller cursor, BIOS cursor position,
//      the driver's pointer) into one ScreenState, so a host can tell whether
//      anything changed.
//   2. RenderScreen maps the sixteen palette registers to pixel colours once
//      per frame, then, cell row by cell row, works out each cell's
//      foreground and background (pointer overlay and blink applied) and
//      draws the row's 16 scanlines from the glyph bytes, eight pixels a
//      byte plus the ninth column.
// Pixels are 32-bit 0x00RRGGBB, one scanline after another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/core/screen_capture.h"
#include "platform/memory.h"
#include "platform/video.h"

namespace tabulon::host {

inline constexpr int kCellWidth = 9;
inline constexpr int kCellHeight = platform::kGlyphRows;
inline constexpr int kScreenWidth = platform::kScreenColumns * kCellWidth;  // 720
inline constexpr int kScreenHeight = platform::kScreenRows * kCellHeight;   // 400
inline constexpr int kFramesPerSecond = 70;

// Which half of each blink period a frame falls in. The VGA derives both
// from its frame counter: characters blink every 32 frames, the cursor
// every 16; each is shown during the first half of its period.
struct BlinkPhase {
  bool characters_shown = true;
  bool cursor_shown = true;
};
BlinkPhase BlinkPhaseAt(std::uint64_t frame);

// The frame number at which the phase next changes after `frame`, for a
// host that sleeps until then; only meaningful when NeedsBlinkTimer.
std::uint64_t NextBlinkChange(std::uint64_t frame);

// True when something on the screen changes with the blink phase: the
// cursor is shown, or blinking is on and some cell has bit 7 set.
bool NeedsBlinkTimer(const ScreenState& state);  // BlinkingRows(state) != 0

// The sixteen attribute colours of the state's palette, as pixels.
struct ColorMap {
  std::uint32_t pixel[16] = {};
};
ColorMap MapPalette(const ScreenState& state);

// Draws the cell rows whose bit is set in `rows` (bit r = row r; all by
// default) into `pixels`, which holds kScreenHeight lines of `pitch` pixels
// (pitch >= kScreenWidth).
inline constexpr std::uint32_t kAllRows = (1u << platform::kScreenRows) - 1;
void RenderScreen(const ScreenState& state, BlinkPhase phase, std::uint32_t* pixels, std::size_t pitch,
                  std::uint32_t rows = kAllRows);

// The cell rows that look different in `now` than in `before` under the
// same blink phase: every row when the font, palette or blink switch
// changed, otherwise the rows whose cells changed plus the old and new rows
// of the pointer and of the cursor when those changed.
std::uint32_t ChangedRows(const ScreenState& before, const ScreenState& now);

// The cell rows that look different in another blink phase: those with a
// blinking character (blinking on, bit 7 set, the pointer's cell as shown)
// and the cursor's row while it is shown.
std::uint32_t BlinkingRows(const ScreenState& state);

// What a host that shows the VGA picture keeps between frames: the pixels as
// last drawn (kScreenWidth a line) and the capture they show, so that each
// frame draws only the rows that changed.
struct VgaFrame {
  std::vector<std::uint32_t> pixels;
  ScreenState shown;    // what `pixels` shows
  ScreenState current;  // the last capture
  BlinkPhase shown_phase;
  bool drawn = false;   // `shown` is valid
};

// Captures the screen and redraws the cell rows that look different now, at
// `elapsed_ms` on the blink clock (0 at the host's start); returns those
// rows: all of them the first time, 0 when nothing changed.
std::uint32_t UpdateFrame(VgaFrame& frame, std::uint64_t elapsed_ms);

// Milliseconds from `elapsed_ms` until the blink phase next changes, at
// least 1, for a host that sleeps until then; -1 when nothing blinks.
inline constexpr int kNoBlinkTimeout = -1;
int BlinkTimeoutMs(const ScreenState& state, std::uint64_t elapsed_ms);

}  // namespace tabulon::host
