// A program for the terminal host that shows every character code in every
// attribute: 33 screens of 2000 cells (cell n of the run holds character
// n mod 256 in attribute n / 256), once with blinking on and once with it
// off, the pointer shown, and every few screens the whole font replaced by
// random bitmaps so that the glyph matcher meets every kind of picture.
// Each screen is presented while the program polls; it goes on once the
// pointer has moved (the test sends a move whenever the output has gone
// quiet), so that every screen reaches the terminal however busy the
// machine is.
#include <cstdint>

#include "host/launcher/frontend.h"
#include "platform/memory.h"
#include "platform/registers.h"

namespace {

using tabulon::platform::Interrupt;
using tabulon::platform::RegisterRecord;

constexpr int kCells = tabulon::platform::kScreenColumns * tabulon::platform::kScreenRows;
constexpr int kScreens = (65536 + kCells - 1) / kCells;
// Polls after which a screen is left even without a move, so that the
// program ends if the test stops sending.
constexpr int kMostPollsPerScreen = 1000000;

void Call(std::uint8_t number, std::uint16_t ax, std::uint16_t bx = 0) {
  RegisterRecord regs;
  regs.AX = ax;
  regs.BX = bx;
  Interrupt(number, regs);
}

// The pointer's position in driver units, column and row in one word.
std::uint32_t PointerPosition() {
  RegisterRecord regs;
  regs.AX = 0x0003;
  Interrupt(0x33, regs);
  return static_cast<std::uint32_t>(regs.CX) << 16 | regs.DX;
}

void FillScreen(int screen) {
  std::uint8_t* page = tabulon::platform::ColorTextPage();
  for (int i = 0; i < kCells; ++i) {
    const int n = (screen * kCells + i) & 0xFFFF;
    page[i * 2] = static_cast<std::uint8_t>(n & 0xFF);
    page[i * 2 + 1] = static_cast<std::uint8_t>(n >> 8);
  }
}

void LoadRandomFont(std::uint32_t& seed) {
  std::uint8_t glyphs[256 * 16];
  for (std::uint8_t& row : glyphs) {
    seed = seed * 1103515245u + 12345u;
    row = static_cast<std::uint8_t>(seed >> 16);
  }
  tabulon::platform::CopyToMemory(tabulon::platform::kTransferSegment, 0, glyphs, sizeof glyphs);
  RegisterRecord regs;
  regs.AX = 0x1110;
  regs.BX = 0x1000;  // 16 bytes a character, block 0
  regs.CX = 256;
  regs.DX = 0;
  regs.ES = tabulon::platform::kTransferSegment;
  regs.BP = 0;
  Interrupt(0x10, regs);
}

void ShowEveryCell() {
  std::uint32_t seed = 1;
  Call(0x33, 0x0001);  // show the pointer
  for (const std::uint16_t blink : {1, 0}) {
    Call(0x10, 0x1003, blink);
    for (int screen = 0; screen < kScreens; ++screen) {
      FillScreen(screen);
      if (screen % 4 == 3) LoadRandomFont(seed);
      const std::uint32_t shown_at = PointerPosition();
      for (int poll = 0; poll < kMostPollsPerScreen && PointerPosition() == shown_at; ++poll) {
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  tabulon::host::ProgramInfo info;
  info.name = "control-bytes-program";
  info.version_text = "control-bytes-program";
  info.summary = "Every character code in every attribute, for the terminal host's tests.";
  info.entry = ShowEveryCell;
  return tabulon::host::HostMain(argc, argv, info);
}
