// Adapter and keyboard set-up: the text-mode set and its record of the last
// mode, the console start-up, the cursor shape through the CRT controller,
// the palette remap, the blink switch, the start-up video calls, and the
// console's key services over the keyboard BIOS.
#include "console/video_setup.h"

#include <iterator>

#include "console/mouse.h"
#include "console/screen_stack.h"
#include "console/text_screen.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/registers.h"
#include "platform/video.h"

namespace tabulon {
namespace {

inline constexpr std::uint8_t kVideoAddressing = 0x32;  // alternate-select functions
inline constexpr std::uint8_t kScreenRefresh = 0x36;
inline constexpr std::uint8_t kColorTextMode = 3;
inline constexpr std::uint8_t kMonochromeMode = 7;
inline constexpr std::uint8_t kLastRowOf25 = 24;
inline constexpr std::uint16_t kMoreThan25Rows = 0x0100;  // high byte of LastTextMode
inline constexpr std::uint16_t kCrtcIndexPort = 0x3D4;
inline constexpr std::uint16_t kCrtcDataPort = 0x3D5;
inline constexpr std::uint8_t kCtrlBreakCode = 3;  // what a key of two zero bytes reads as

// Keyboard flags byte at 0040:0017:
//   bit 0 right Shift held   bit 4 Scroll Lock on
//   bit 1 left Shift held    bit 5 Num Lock on
//   bit 2 Ctrl held          bit 6 Caps Lock on
//   bit 3 Alt held           bit 7 Insert on
inline constexpr std::uint8_t kToggleBits = 0xF0;

struct PaletteEntry {
  std::uint8_t reg, value;
};
static constexpr PaletteEntry kPaletteRemap[] = {
    // register  value (rgbRGB)
    {1, 0x26},
    {2, 0x18},
    {3, 0x19},
    {4, 0x17},
    {5, 0x2E},
    {6, 0x37},
    {9, 0x34},
    {10, 0x0F},
    {11, 0x08},
    {13, 0x27},
};
static_assert(std::size(kPaletteRemap) == 10, "ten remapped palette registers");

ConsoleState console;

bool IsServedTextMode(std::uint8_t mode) { return mode < 4 || mode == kMonochromeMode; }

// Mode and rows as the BIOS now reports them; an adapter that reports a last
// row of 0 counts as 25 rows. The line output always covers the whole screen.
void RecordScreen() {
  const std::uint8_t mode = platform::GetVideoMode().mode;
  const std::uint8_t last_row = platform::GetFontInformation().last_row;
  console.LastTextMode = mode | (last_row > kLastRowOf25 ? kMoreThan25Rows : 0);
}

void WriteCrtc(std::uint8_t index, std::uint8_t value) {
  platform::OutPort(kCrtcIndexPort, index);
  platform::OutPort(kCrtcDataPort, value);
}

}  // namespace

ConsoleState& Console() { return console; }

void StartConsole() {
  const std::uint8_t mode = platform::GetVideoMode().mode;
  if (!IsServedTextMode(mode)) platform::SetVideoMode(kColorTextMode);
  RecordScreen();
  const std::uint8_t attribute = platform::High(platform::ReadCharacterAndAttribute());
  TextScreen().NormalAttribute = attribute & 0x7F;
  TextScreen().CurrentAttribute = TextScreen().NormalAttribute;
}

void ResetConsole() {
  TextScreen() = TextScreenState{};
  ScreenSaveStack() = ScreenSaveStackState{};
  console = ConsoleState{};
  MouseInterface() = MouseInterfaceState{};
}

void SetCtrlBreakCheck(bool on) { console.CtrlBreakCheck = on; }

// Only the low byte names the mode; any mode other than 0-3 and 7 (a
// graphics mode, say) becomes mode 3.
void SetTextMode(std::uint16_t mode) {
  const std::uint8_t number = platform::Low(mode);
  platform::SetVideoMode(IsServedTextMode(number) ? number : kColorTextMode);
  RecordScreen();
  TextScreen().CurrentAttribute = TextScreen().NormalAttribute;
}

// Underline on scan lines 13-14 of the 16-line cell.
void ShowCursor() {
  WriteCrtc(0x0A, 0x0D);
  WriteCrtc(0x0B, 0x0E);
}

// Bit 5 of the cursor-start register switches the cursor off; the end line
// is left as it is.
void HideCursor() { WriteCrtc(0x0A, 0x20); }

void SetPaletteRegister(std::uint8_t reg, std::uint8_t value) { platform::SetPaletteRegister(reg, value); }

void RemapPalette() {
  for (const PaletteEntry& entry : kPaletteRemap) SetPaletteRegister(entry.reg, entry.value);
}

void DisableBlink() { platform::SetBlink(false); }
void EnableVideoAddressing() { platform::AlternateSelect(kVideoAddressing); }
void EnableScreenRefresh() { platform::AlternateSelect(kScreenRefresh); }
void SendVideoFunction4FFF() { platform::VideoFunction4FFF(0x01); }

bool KeyPressed() { return console.HeldExtendedByte || platform::KeyAvailable(); }

// An extended key reads as 0 and then its scan code; a key of two zero
// bytes (what the BIOS gives for Ctrl-Break) reads as 3.
std::uint8_t ReadKey() {
  if (console.HeldExtendedByte) {
    console.HeldExtendedByte = false;
    return console.HeldScanCode;
  }
  const platform::BiosKey key = platform::ReadKey();
  const std::uint8_t ch = key.ch, scan = key.scan;
  if (ch != 0) return ch;
  if (scan == 0) return kCtrlBreakCode;
  console.HeldExtendedByte = true;
  console.HeldScanCode = scan;
  return 0;
}

void FlushKeyboard() {
  while (KeyPressed()) ReadKey();
}

void ClearShiftStates() {
  const std::uint8_t flags = platform::PeekByte(platform::kBiosDataSegment, platform::kBdaKeyboardFlags);
  platform::PokeByte(platform::kBiosDataSegment, platform::kBdaKeyboardFlags, flags & kToggleBits);
}

}  // namespace tabulon
