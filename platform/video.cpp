// The VGA adapter and its video BIOS.
//
// The adapter keeps its state in one VideoState record (mode, font, palette,
// blink switch, CRT controller registers, cursor position); the text cells
// live in memory at the mode's segment, and the BIOS data area holds the
// mode byte, the columns, the last row number and the character height, as
// a PC's BIOS keeps them. INT 10h is a switch over the typed services; the
// CRT controller is reached through ports 3D4h/3D5h.
#include "platform/video.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/memory.h"

namespace tabulon::platform {
namespace {

struct TextModeRecord {
  std::uint8_t mode;
  std::uint8_t columns;
  std::uint16_t segment;
};

// The text modes the BIOS serves; any other mode number is refused.
static constexpr TextModeRecord kTextModes[] = {
    // mode  columns  segment
    {0, 40, kColorTextSegment},
    {1, 40, kColorTextSegment},
    {2, 80, kColorTextSegment},
    {3, 80, kColorTextSegment},
    {7, 80, kMonoTextSegment},
};
static_assert(std::size(kTextModes) == 5, "text modes 0-3 and 7");

inline constexpr std::uint8_t kCursorStart = 0x0A;  // CRT controller: first scan line, bit 5 off
inline constexpr std::uint8_t kCursorEnd = 0x0B;    // CRT controller: last scan line
inline constexpr std::uint8_t kCursorOff = 0x20;
inline constexpr std::uint8_t kScanLineMask = 0x1F;
inline constexpr std::uint8_t kLastRow = kScreenRows - 1;
inline constexpr std::uint16_t kBlankCell = 0x0720;  // space in light grey on black
inline constexpr std::uint16_t kCrtcIndexPort = 0x3D4;
inline constexpr std::uint16_t kCrtcDataPort = 0x3D5;
inline constexpr std::uint8_t kBellCode = 0x07;
inline constexpr std::uint8_t kBackspaceCode = 0x08;
inline constexpr std::uint8_t kLineFeedCode = 0x0A;
inline constexpr std::uint8_t kCarriageReturnCode = 0x0D;

struct StandardFontStore {
  std::uint8_t glyphs[kFontChars][kGlyphRows] = {};
};

VideoState video;
StandardFontStore standard_font;  // installed by the host; survives ResetMachine

const TextModeRecord* FindMode(std::uint8_t mode) {
  for (const TextModeRecord& record : kTextModes)
    if (record.mode == mode) return &record;
  return nullptr;
}

// The current mode's record; the state only ever holds a served mode.
const TextModeRecord& CurrentMode() {
  const TextModeRecord* record = FindMode(video.mode);
  return record ? *record : kTextModes[3];
}

std::uint16_t CellOffset(int column, int row) {
  return static_cast<std::uint16_t>((row * CurrentMode().columns + column) * 2);
}

void FillCells(int left, int top, int right, int bottom, std::uint16_t cell) {
  for (int row = top; row <= bottom; ++row)
    for (int column = left; column <= right; ++column)
      PokeWord(CurrentMode().segment, CellOffset(column, row), cell);
}

}  // namespace

const VideoState& Video() { return video; }

const std::uint8_t (&StandardFont())[kFontChars][kGlyphRows] { return standard_font.glyphs; }

void InstallStandardFont(const std::uint8_t glyphs[kFontChars][kGlyphRows]) {
  std::memcpy(standard_font.glyphs, glyphs, sizeof standard_font.glyphs);
}

CursorShape HardwareCursor() {
  const std::uint8_t start = video.crtc[kCursorStart], end = video.crtc[kCursorEnd];
  const std::uint8_t first = start & kScanLineMask, last = end & kScanLineMask;
  // The CRT controller shows no cursor when it is switched off or when its
  // first line lies below its last.
  return CursorShape{(start & kCursorOff) == 0 && first <= last, first, last};
}

// Bit 7 of the mode keeps the page contents, as the BIOS allows.
void SetVideoMode(std::uint8_t mode_and_keep) {
  const std::uint8_t mode = mode_and_keep & 0x7F;
  const TextModeRecord* record = FindMode(mode);
  if (!record) return;
  video.mode = mode;
  PokeByte(kBiosDataSegment, kBdaVideoMode, mode);
  PokeWord(kBiosDataSegment, kBdaScreenColumns, record->columns);
  PokeByte(kBiosDataSegment, kBdaLastRow, kLastRow);
  PokeWord(kBiosDataSegment, kBdaCharHeight, kGlyphRows);
  if ((mode_and_keep & 0x80) == 0)
    for (std::uint16_t offset = 0; offset < kTextPageBytes; offset += 2)
      PokeWord(record->segment, offset, kBlankCell);
  video.cursor_column = 0;
  video.cursor_row = 0;
  std::memcpy(video.font, standard_font.glyphs, sizeof video.font);
  std::memcpy(video.palette, kDefaultPalette, sizeof video.palette);
  video.blink = true;
  video.crtc[kCursorStart] = 0x0D;  // underline on scan lines 13-14 of the 16-line cell
  video.crtc[kCursorEnd] = 0x0E;
}

// Page 0 is the only page; the position is stored as given.
void SetCursorPosition(std::uint8_t page, std::uint8_t row, std::uint8_t column) {
  if (page != 0) return;
  video.cursor_row = row;
  video.cursor_column = column;
}

CursorPosition GetCursorPosition() {
  return CursorPosition{video.cursor_row, video.cursor_column, video.crtc[kCursorStart], video.crtc[kCursorEnd]};
}

void ScrollUp(std::uint8_t lines, std::uint8_t fill_attribute, std::uint8_t top, std::uint8_t left,
              std::uint8_t bottom_row, std::uint8_t right_column) {
  const int bottom = std::min<int>(bottom_row, kLastRow);
  const int right = std::min<int>(right_column, CurrentMode().columns - 1);
  if (top > bottom || left > right) return;
  const int height = bottom - top + 1;
  const int moved = lines == 0 || lines >= height ? height : lines;
  const std::uint16_t segment = CurrentMode().segment;
  for (int row = top; row + moved <= bottom; ++row)
    for (int column = left; column <= right; ++column)
      PokeWord(segment, CellOffset(column, row), PeekWord(segment, CellOffset(column, row + moved)));
  FillCells(left, bottom - moved + 1, right, bottom, Word(fill_attribute, ' '));
}

std::uint16_t ReadCharacterAndAttribute() {
  const bool on_page = video.cursor_row <= kLastRow && video.cursor_column < CurrentMode().columns;
  return on_page ? PeekWord(CurrentMode().segment, CellOffset(video.cursor_column, video.cursor_row)) : 0;
}

VideoModeInfo GetVideoMode() { return VideoModeInfo{video.mode, CurrentMode().columns, 0}; }

void SetPaletteRegister(std::uint8_t reg, std::uint8_t value) {
  if (reg < std::size(video.palette)) video.palette[reg] = value & 0x3F;
}

void SetBlink(bool blink) { video.blink = blink; }

void LoadCharacterBitmaps(std::uint8_t block, std::uint8_t bytes_per_char, std::uint16_t count,
                          std::uint16_t first, std::uint16_t segment, std::uint16_t offset) {
  if (block != 0) return;
  for (int i = 0; i < count && first + i < kFontChars; ++i) {
    std::uint8_t* glyph = video.font[first + i];
    for (int row = 0; row < kGlyphRows; ++row) {
      const auto at = static_cast<std::uint16_t>(offset + i * bytes_per_char + row);
      glyph[row] = row < bytes_per_char ? PeekByte(segment, at) : 0;
    }
  }
}

FontInformation GetFontInformation() {
  return FontInformation{PeekWord(kBiosDataSegment, kBdaCharHeight), PeekByte(kBiosDataSegment, kBdaLastRow)};
}

bool AlternateSelect(std::uint8_t function) { return function == 0x32 || function == 0x36; }

void VideoFunction4FFF(std::uint8_t) {}

void TeletypeWrite(std::string_view text, const TeletypeStyle& style) {
  int column = std::min<int>(video.cursor_column, kScreenColumns - 1);
  int row = std::min<int>(video.cursor_row, kScreenRows - 1);
  std::uint8_t* page = TextPage(style.segment);
  auto next_line = [&] {
    if (row < kScreenRows - 1) {
      ++row;
      return;
    }
    std::memmove(page, page + kScreenColumns * 2, (kScreenRows - 1) * kScreenColumns * 2);
    for (int c = 0; c < kScreenColumns; ++c) {
      page[((kScreenRows - 1) * kScreenColumns + c) * 2] = ' ';
      page[((kScreenRows - 1) * kScreenColumns + c) * 2 + 1] = style.attribute;
    }
  };
  for (const char ch : text) {
    switch (static_cast<std::uint8_t>(ch)) {
      case kBellCode: RingBell(); continue;
      case kBackspaceCode: if (column > 0) --column; continue;
      case kLineFeedCode: next_line(); continue;
      case kCarriageReturnCode: column = 0; continue;
      default: break;
    }
    std::uint8_t* cell = page + (row * kScreenColumns + column) * 2;
    cell[0] = static_cast<std::uint8_t>(ch);
    if (!style.keep_attribute) cell[1] = style.attribute;
    if (++column == kScreenColumns) {
      column = 0;
      next_line();
    }
  }
  SetCursorPosition(0, static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(column));
}

// The registers' side of each service: arguments from the registers, results
// back into them.
void VideoBios(RegisterRecord& regs) {
  const std::uint8_t ah = High(regs.AX), al = Low(regs.AX);
  switch (ah) {
    case 0x00: SetVideoMode(al); break;
    case 0x02: SetCursorPosition(High(regs.BX), High(regs.DX), Low(regs.DX)); break;
    case 0x03: {
      const CursorPosition cursor = GetCursorPosition();
      regs.DX = Word(cursor.row, cursor.column);
      regs.CX = Word(cursor.start_line, cursor.end_line);
      break;
    }
    case 0x06: ScrollUp(al, High(regs.BX), High(regs.CX), Low(regs.CX), High(regs.DX), Low(regs.DX)); break;
    case 0x08: regs.AX = ReadCharacterAndAttribute(); break;
    case 0x0E: {
      const char ch = static_cast<char>(al);
      TeletypeWrite(std::string_view(&ch, 1), TeletypeStyle{CurrentMode().segment, true, 0x07});
      break;
    }
    case 0x0F: {
      const VideoModeInfo info = GetVideoMode();
      regs.AX = Word(info.columns, info.mode);
      regs.BX = Word(info.page, Low(regs.BX));
      break;
    }
    case 0x10:
      if (al == 0x00) SetPaletteRegister(Low(regs.BX), High(regs.BX));
      if (al == 0x03) SetBlink(Low(regs.BX) != 0);
      break;
    case 0x11:
      if (al == 0x10) LoadCharacterBitmaps(Low(regs.BX), High(regs.BX), regs.CX, regs.DX, regs.ES, regs.BP);
      if (al == 0x30) {
        const FontInformation font = GetFontInformation();
        regs.CX = font.bytes_per_char;
        regs.DX = Word(High(regs.DX), font.last_row);
      }
      break;
    case 0x12:
      if (AlternateSelect(Low(regs.BX))) regs.AX = Word(ah, 0x12);
      break;
    case 0x4F:
      if (al == 0xFF) VideoFunction4FFF(Low(regs.DX));
      break;
    default: break;  // everything else: accepted, no effect
  }
}

void RingBell() { ++video.bells; }

void ResetVideo() {
  video = VideoState{};
  SetVideoMode(3);
}

// The only ports of this PC are the CRT controller's index and data ports;
// other ports read as FFh, like an empty bus.
void OutPort(std::uint16_t port, std::uint8_t value) {
  if (port == kCrtcIndexPort) video.crtc_index = value & kScanLineMask;
  if (port == kCrtcDataPort) video.crtc[video.crtc_index & kScanLineMask] = value;
}

std::uint8_t InPort(std::uint16_t port) {
  if (port == kCrtcIndexPort) return video.crtc_index;
  if (port == kCrtcDataPort) return video.crtc[video.crtc_index & kScanLineMask];
  return 0xFF;
}

}  // namespace tabulon::platform
