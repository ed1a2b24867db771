// The mouse interface over the driver's INT 33h, and the software-interrupt
// call for the program's own register calls: the mouse driver's, the glyph
// loads and the calculator's screen clear. Every other BIOS service is
// reached through the platform's typed calls.
#include "console/mouse.h"

#include <algorithm>

#include "real48/real48.h"
#include "platform/memory.h"

namespace tabulon {
namespace {

inline constexpr std::uint8_t kMouseInterrupt = 0x33;
inline constexpr std::uint16_t kDriverPresent = 0xFFFF;

enum MouseFunction : std::uint16_t { kReset = 0, kShow = 1, kHide = 2, kPositionAndButtons = 3 };

MouseInterfaceState mouse_interface;

std::uint16_t CallDriver(std::uint16_t function) {
  mouse_interface.registers.AX = function;
  CallInterrupt(kMouseInterrupt, mouse_interface.registers);
  return mouse_interface.registers.AX;
}

void IssueDirectly(std::uint16_t function) {
  RegisterRecord regs;
  regs.AX = function;
  platform::Interrupt(kMouseInterrupt, regs);
}

// Driver units to a cell: value / 8 rounded half away from zero, plus 1,
// computed in Real48 as the program computes it; the low 8 bits are kept.
std::uint8_t CellFromDriverUnits(std::uint16_t value) {
  const RealResult cells = RealDiv(RealFromInt(value), kRealEight);
  const IntResult rounded = RealRound(cells.value);
  return static_cast<std::uint8_t>(rounded.value + 1);
}

}  // namespace

// The CPU's flags are not loaded from the record: the service starts from
// clear flags and its own flags are stored back.
void CallInterrupt(std::uint8_t number, RegisterRecord& regs) {
  RegisterRecord loaded = regs;
  loaded.Flags = 0;
  platform::Interrupt(number, loaded);
  regs = loaded;
}

void SetFarTable(RegisterRecord& regs, const std::uint8_t* table, std::size_t bytes) {
  platform::CopyToMemory(platform::kTransferSegment, 0, table, std::min(bytes, platform::kTransferBytes));
  regs.ES = platform::kTransferSegment;
  regs.BP = 0;
}

void LoadCharacterBitmaps(RegisterRecord& regs, std::uint8_t first, const std::uint8_t* bitmaps, std::uint8_t count) {
  constexpr std::uint16_t kLoadUserGlyphs = 0x1110;
  constexpr std::uint8_t kBytesPerGlyph = 16;
  constexpr std::uint8_t kFontBlock = 0;
  regs.AX = kLoadUserGlyphs;
  regs.BX = platform::Word(kBytesPerGlyph, kFontBlock);
  regs.CX = count;
  regs.DX = first;
  SetFarTable(regs, bitmaps, std::size_t(count) * kBytesPerGlyph);
  constexpr std::uint8_t kVideoBios = 0x10;
  CallInterrupt(kVideoBios, regs);
}

MouseInterfaceState& MouseInterface() { return mouse_interface; }

bool MouseReset() { return CallDriver(kReset) == kDriverPresent; }
void MouseShow() { IssueDirectly(kShow); }
void MouseHide() { IssueDirectly(kHide); }

std::uint8_t MouseButtons() {
  CallDriver(kPositionAndButtons);
  return platform::Low(mouse_interface.registers.BX);
}

std::uint8_t MouseColumn() {
  CallDriver(kPositionAndButtons);
  return CellFromDriverUnits(mouse_interface.registers.CX);
}

std::uint8_t MouseRow() {
  CallDriver(kPositionAndButtons);
  return CellFromDriverUnits(mouse_interface.registers.DX);
}

}  // namespace tabulon
