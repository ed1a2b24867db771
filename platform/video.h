// The VGA adapter and its BIOS (INT 10h).
//
// The adapter's state is a plain record that hosts read to present the
// screen: the mode, the 256 x 16-byte font, the sixteen attribute-controller
// palette registers, the blink switch, the CRT controller's cursor registers
// and the BIOS cursor position. Text cells live in memory (memory.h).
//
// Each BIOS function is a typed service below; INT 10h (VideoBios) takes its
// arguments from the registers, calls the service and puts its results back.
//
// INT 10h functions served (AH, or AX where noted):
//   00h set mode: clears the page to blanks in 07h, homes the cursor, loads the
//       standard font, the default palette, blinking on and the mode's cursor
//       shape; writes the BIOS mode byte. Text modes 0-3 and 7 are served.
//   02h set cursor position (BH page, DH row, DL column, 0-based)
//   03h get cursor position and shape (DH row, DL column, CH start, CL end)
//   06h scroll up (AL lines, 0 = clear; BH fill attribute; CH,CL..DH,DL window)
//   08h read character and attribute at the cursor (AH attribute, AL char;
//       0 for a cursor off the page)
//   0Eh teletype output of AL at the cursor (the cell keeps its attribute)
//   0Fh get mode (AL mode, AH columns, BH page)
//   AX=1000h set palette register BL to BH
//   AX=1003h blink control (BL 0 = bright backgrounds, 1 = blink)
//   AX=1110h load CX character bitmaps of BH bytes, from ES:BP, at DX, block BL
//   AX=1130h font information (DL = last row number, CX = bytes per character)
//   AH=12h BL=32h/36h alternate select (accepted, AL = 12h returned)
//   AX=4FFFh accepted and ignored
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/memory.h"
#include "platform/registers.h"

namespace tabulon::platform {

inline constexpr int kFontChars = 256;
inline constexpr int kGlyphRows = 16;

struct VideoState {
  std::uint8_t mode = 3;
  std::uint8_t font[kFontChars][kGlyphRows] = {};
  std::uint8_t palette[16] = {};  // 6-bit values rgbRGB
  bool blink = true;              // attribute bit 7 blinks (true) or brightens the background
  std::uint8_t crtc_index = 0;
  std::uint8_t crtc[0x20] = {};   // 0Ah cursor start (bit 5 = off), 0Bh cursor end
  std::uint8_t cursor_column = 0; // 0-based, page 0
  std::uint8_t cursor_row = 0;
  std::uint32_t bells = 0;        // bells rung through the teletype service
};

const VideoState& Video();

// The standard VGA 8x16 glyphs that every mode set loads. Zero until a host
// installs them (hosts load them from the system's console font data).
const std::uint8_t (&StandardFont())[kFontChars][kGlyphRows];
void InstallStandardFont(const std::uint8_t glyphs[kFontChars][kGlyphRows]);

// The default palette of the colour text modes.
inline constexpr std::uint8_t kDefaultPalette[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                                     0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

struct Rgb {
  std::uint8_t r, g, b;
};
// The colour a 6-bit palette value shows: primaries weigh AAh, secondaries 55h.
constexpr Rgb PaletteValueToRgb(std::uint8_t v) {
  return Rgb{static_cast<std::uint8_t>(((v >> 2) & 1) * 0xAA + ((v >> 5) & 1) * 0x55),
             static_cast<std::uint8_t>(((v >> 1) & 1) * 0xAA + ((v >> 4) & 1) * 0x55),
             static_cast<std::uint8_t>((v & 1) * 0xAA + ((v >> 3) & 1) * 0x55)};
}

// Hardware cursor as the CRT controller shows it: visible, and scan lines.
struct CursorShape {
  bool visible;
  std::uint8_t first_line, last_line;
};
CursorShape HardwareCursor();

// --- The services ------------------------------------------------------------

// 00h: mode 0-3 or 7 (any other number is refused); bit 7 keeps the page.
void SetVideoMode(std::uint8_t mode);
// 02h: the BIOS cursor of page 0 (other pages are refused), 0-based, stored as given.
void SetCursorPosition(std::uint8_t page, std::uint8_t row, std::uint8_t column);
struct CursorPosition {
  std::uint8_t row, column;            // 0-based
  std::uint8_t start_line, end_line;   // the CRT controller's cursor registers
};
CursorPosition GetCursorPosition();    // 03h
// 06h: the window top,left..bottom,right (clipped to the page) moves up
// `lines` lines, those left at its bottom blank in `fill_attribute`; 0 lines
// or at least the window's height blanks it all.
void ScrollUp(std::uint8_t lines, std::uint8_t fill_attribute, std::uint8_t top, std::uint8_t left,
              std::uint8_t bottom, std::uint8_t right);
// 08h: the cell at the cursor, attribute * 256 + character; 0 off the page.
std::uint16_t ReadCharacterAndAttribute();
struct VideoModeInfo {
  std::uint8_t mode, columns, page;
};
VideoModeInfo GetVideoMode();          // 0Fh
// AX=1000h: palette register `reg` (0-15; others refused) := the 6-bit value.
void SetPaletteRegister(std::uint8_t reg, std::uint8_t value);
// AX=1003h: attribute bit 7 blinks (true) or brightens the background (false).
void SetBlink(bool blink);
// AX=1110h: `count` glyphs of `bytes_per_char` bytes from segment:offset into
// font block 0 from code `first`; rows beyond bytes_per_char are blank, codes
// beyond 255 and rows beyond 16 are dropped; other blocks are refused.
void LoadCharacterBitmaps(std::uint8_t block, std::uint8_t bytes_per_char, std::uint16_t count,
                          std::uint16_t first, std::uint16_t segment, std::uint16_t offset);
struct FontInformation {
  std::uint16_t bytes_per_char;
  std::uint8_t last_row;               // text rows minus one
};
FontInformation GetFontInformation();  // AX=1130h, from the BIOS data area
// AH=12h: alternate-select function `function` (BL); true for 32h and 36h,
// the only ones served (both switches are always on in this adapter).
bool AlternateSelect(std::uint8_t function);
// AX=4FFFh with DL: a vendor function this adapter accepts and ignores.
void VideoFunction4FFF(std::uint8_t dl);

// The teletype's way of writing: the page it writes, and the attribute of
// what it writes.
struct TeletypeStyle {
  std::uint16_t segment = kColorTextSegment;
  bool keep_attribute = true;      // characters take their cell's attribute, as the BIOS's own
  std::uint8_t attribute = 0x07;   // else each character's; always that of the blanks a scroll brings in
};
// Teletype output (0Eh) of `text` at the BIOS cursor (brought onto the page
// first), the cursor following it: after column 80 the next row, carriage
// return to column 1, line feed to the next row, a line feed or wrap on row
// 25 scrolls the 80 x 25 page up one row, backspace one column left (not past
// column 1), the bell rings. The console's line output and the run time's
// own message both write through it.
void TeletypeWrite(std::string_view text, const TeletypeStyle& style);

void VideoBios(RegisterRecord& regs);  // INT 10h

// The PC's speaker beep (the teletype bell, a full key buffer): counted in
// VideoState::bells for hosts to sound.
void RingBell();

// The adapter as the machine starts: mode 3 set (see machine.h).
void ResetVideo();

}  // namespace tabulon::platform
