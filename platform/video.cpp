// The VGA adapter and its video BIOS.
//
// The adapter keeps its state in one VideoState record (mode, font, palette,
// blink switch, CRT controller registers, cursor position); the text cells
// live in memory at the mode's segment, and the BIOS data area holds the
// mode byte, the columns, the last row number and the character height, as
// a PC's BIOS keeps them. INT 10h is a switch of one-liners over the
// services below; the CRT controller is reached through ports 3D4h/3D5h.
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

void PokeWord(std::uint16_t segment, std::uint16_t offset, std::uint16_t value) {
  PokeByte(segment, offset, Low(value));
  PokeByte(segment, static_cast<std::uint16_t>(offset + 1), High(value));
}

std::uint16_t PeekWord(std::uint16_t segment, std::uint16_t offset) {
  return Word(PeekByte(segment, static_cast<std::uint16_t>(offset + 1)), PeekByte(segment, offset));
}

void FillCells(int left, int top, int right, int bottom, std::uint16_t cell) {
  for (int row = top; row <= bottom; ++row)
    for (int column = left; column <= right; ++column)
      PokeWord(CurrentMode().segment, CellOffset(column, row), cell);
}

// AH=00h. Bit 7 of AL keeps the page contents, as the BIOS allows.
void SetMode(RegisterRecord& regs) {
  const std::uint8_t mode = Low(regs.AX) & 0x7F;
  const TextModeRecord* record = FindMode(mode);
  if (!record) return;
  video.mode = mode;
  PokeByte(kBiosDataSegment, kBdaVideoMode, mode);
  PokeWord(kBiosDataSegment, kBdaScreenColumns, record->columns);
  PokeByte(kBiosDataSegment, kBdaLastRow, kLastRow);
  PokeWord(kBiosDataSegment, kBdaCharHeight, kGlyphRows);
  if ((Low(regs.AX) & 0x80) == 0)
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

// AH=02h. Page 0 is the only page; the position is stored as given.
void SetCursorPosition(const RegisterRecord& regs) {
  if (High(regs.BX) != 0) return;
  video.cursor_row = High(regs.DX);
  video.cursor_column = Low(regs.DX);
}

void GetCursorPosition(RegisterRecord& regs) {
  regs.DX = Word(video.cursor_row, video.cursor_column);
  regs.CX = Word(video.crtc[kCursorStart], video.crtc[kCursorEnd]);
}

// AH=06h: the window CH,CL..DH,DL (clipped to the page) moves up AL lines,
// the lines left at its bottom filled with blanks in BH; AL=0 or AL at least
// the window's height blanks it all.
void ScrollUp(const RegisterRecord& regs) {
  const int top = High(regs.CX), left = Low(regs.CX);
  const int bottom = std::min<int>(High(regs.DX), kLastRow);
  const int right = std::min<int>(Low(regs.DX), CurrentMode().columns - 1);
  if (top > bottom || left > right) return;
  const int height = bottom - top + 1;
  const int lines = Low(regs.AX) == 0 || Low(regs.AX) >= height ? height : Low(regs.AX);
  const std::uint16_t segment = CurrentMode().segment;
  for (int row = top; row + lines <= bottom; ++row)
    for (int column = left; column <= right; ++column)
      PokeWord(segment, CellOffset(column, row), PeekWord(segment, CellOffset(column, row + lines)));
  FillCells(left, bottom - lines + 1, right, bottom, Word(High(regs.BX), ' '));
}

void ReadCharacterAndAttribute(RegisterRecord& regs) {
  const bool on_page = video.cursor_row <= kLastRow && video.cursor_column < CurrentMode().columns;
  regs.AX = on_page ? PeekWord(CurrentMode().segment, CellOffset(video.cursor_column, video.cursor_row)) : 0;
}

void Teletype(const RegisterRecord& regs) {
  if (Low(regs.AX) == 0x07) RingBell();
}

void GetMode(RegisterRecord& regs) {
  regs.AX = Word(CurrentMode().columns, video.mode);
  regs.BX = Word(0, Low(regs.BX));
}

void SetPaletteRegister(const RegisterRecord& regs) {
  if (Low(regs.BX) < std::size(video.palette)) video.palette[Low(regs.BX)] = High(regs.BX) & 0x3F;
}

void PaletteFunctions(const RegisterRecord& regs) {
  switch (Low(regs.AX)) {
    case 0x00: SetPaletteRegister(regs); break;
    case 0x03: video.blink = Low(regs.BX) != 0; break;
    default: break;
  }
}

// AX=1110h: CX glyphs of BH bytes from ES:BP into font block 0 from code DX.
// Rows beyond BH are blank; codes beyond 255 and rows beyond 16 are dropped.
void LoadCharacterBitmaps(const RegisterRecord& regs) {
  if (Low(regs.BX) != 0) return;
  const int bytes_per_char = High(regs.BX);
  for (int i = 0; i < regs.CX && regs.DX + i < kFontChars; ++i) {
    std::uint8_t* glyph = video.font[regs.DX + i];
    for (int row = 0; row < kGlyphRows; ++row) {
      const auto offset = static_cast<std::uint16_t>(regs.BP + i * bytes_per_char + row);
      glyph[row] = row < bytes_per_char ? PeekByte(regs.ES, offset) : 0;
    }
  }
}

void FontInformation(RegisterRecord& regs) {
  regs.CX = PeekWord(kBiosDataSegment, kBdaCharHeight);
  regs.DX = Word(High(regs.DX), PeekByte(kBiosDataSegment, kBdaLastRow));
}

void CharacterGenerator(RegisterRecord& regs) {
  switch (Low(regs.AX)) {
    case 0x10: LoadCharacterBitmaps(regs); break;
    case 0x30: FontInformation(regs); break;
    default: break;
  }
}

// AH=12h: only the video-addressing (32h) and screen-refresh (36h) switches
// are served; both are always on in this adapter, so they only report success.
void AlternateSelect(RegisterRecord& regs) {
  if (Low(regs.BX) == 0x32 || Low(regs.BX) == 0x36) regs.AX = Word(High(regs.AX), 0x12);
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

void VideoBios(RegisterRecord& regs) {
  switch (High(regs.AX)) {
    case 0x00: SetMode(regs); break;
    case 0x02: SetCursorPosition(regs); break;
    case 0x03: GetCursorPosition(regs); break;
    case 0x06: ScrollUp(regs); break;
    case 0x08: ReadCharacterAndAttribute(regs); break;
    case 0x0E: Teletype(regs); break;
    case 0x0F: GetMode(regs); break;
    case 0x10: PaletteFunctions(regs); break;
    case 0x11: CharacterGenerator(regs); break;
    case 0x12: AlternateSelect(regs); break;
    default: break;  // 4Fh (AX=4FFFh) and everything else: accepted, no effect
  }
}

void RingBell() { ++video.bells; }

void ResetVideo() {
  video = VideoState{};
  RegisterRecord regs;
  regs.AX = 0x0003;
  SetMode(regs);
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
