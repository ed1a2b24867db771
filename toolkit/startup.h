// Bracketing every use of the toolkit: the program-start order of the
// platform modules, the toolkit's start-up (layer, clipboard menus, display
// swap file, adapter and keyboard state) and its shut-down.
#pragma once

#include <cstdint>

#include "platform/registers.h"

namespace tabulon {

// Two 8 x 16 bitmaps, one byte a pixel row, bit 7 leftmost: the radio mark
// 0xFA as a round dot on rows 5-8 and the check mark 0xFB as a diagonal
// cross on rows 2-11.
inline constexpr std::uint8_t kToolkitGlyphs[32] = {
    // 0xFA
    0x00, 0x00, 0x00, 0x00, 0x00, 0x18, 0x3C, 0x3C, 0x18, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    // 0xFB
    0x00, 0x00, 0xC3, 0x66, 0x66, 0x3C, 0x18, 0x18, 0x3C, 0x66, 0x66, 0xC3, 0x00, 0x00, 0x00, 0x00,
};
inline constexpr std::uint8_t kFirstToolkitGlyph = 0xFA;

struct StartupState {
  platform::RegisterRecord GlyphRegisters;  // the toolkit's own record for the glyph call
};

StartupState& Startup();

// Program start, before the program's first statement: the console's
// start-up, the text screen, the colour defaults, the snapshot stack (its
// segment chosen before the toolkit sets its own mode), the fault reporter
// and the swap store's default name, in this order.
void StartProgram();

// Layer 1, clipboard menus, DISPLAY.SWP, video set-up, glyphs, shift states
// clear, key buffer empty, cursor off, and the video call 4FFFh.
void StartToolkit();
// The current layer's widgets freed, key buffer emptied, text mode set
// again (undoing palette, blink, glyphs and cursor) and DISPLAY.SWP deleted.
void EndToolkit();
void SetUpVideo();
void LoadToolkitGlyphs();
// The toolkit's own records back to program start: its tables (the records
// they name are forgotten, not freed), colours, windows, menus, clipboard and
// glyph record.
void ResetToolkit();

// The machine and every module beneath the programs back to their state at
// program start, for a new session of a program in the same process: the PC
// as DOS leaves it (heap empty, no queued input, no pump), the console's text
// screen, snapshot stack, key state and mouse interface record, the swap
// store (an open file closed), the fault reporter and the toolkit's tables,
// colours, windows, clipboard and glyph record. The heap is emptied as a
// whole, so the records the tables still name are forgotten, never freed one
// by one. The programs' own records (the calculator's registers, window
// record and options, the gallery's record) are zeroed by their entries.
void ResetProgram();

}  // namespace tabulon
