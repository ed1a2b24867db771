// A small program for the terminal host's end-to-end tests: it uses the
// emulated PC as the calculator does (video memory, palette, blink, glyphs,
// the mouse driver, the key buffer, the hardware cursor, the bell) and
// reports what it was given on its screen.
//
//   row 1   title "Terminal test" in 1Fh
//   row 2   codes FAh FBh FDh FEh, redefined as the toolkit and calculator do
//   row 3   a cell with the bright-background bit
//   row 5   "left C,R" / "right C,R": where the last click was released
//   row 6   the keys read, as "scan/ch" each
//   row 7   the mouse states seen, one letter each: P press, M motion, R release
//   rows 10-25  all 256 codes in many attributes
// Keys: q ends, f a fatal fault, s a processor fault, a a crash the run time
// does not catch (abort), c shows the cursor at
// column 10 row 8, b rings the bell, k turns blinking on, d dumps the screen
// to screen.bin, i makes it ignore the host's end request (it never ends
// then, short of a second signal). A right click ends. The normal end removes swap.tmp, made at
// the start, as the calculator's end removes its swap file.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/launcher/frontend.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/mouse.h"
#include "platform/registers.h"
#include "platform/runtime.h"
#include "platform/video.h"

namespace {

using tabulon::platform::RegisterRecord;
namespace platform = tabulon::platform;

constexpr const char* kMarker = "swap.tmp";

const std::uint8_t kGlyphs[4][16] = {
    {0, 0, 0, 0, 0, 0x18, 0x3C, 0x3C, 0x18, 0, 0, 0, 0, 0, 0, 0},                    // FAh dot
    {0, 0, 0xC3, 0x66, 0x66, 0x3C, 0x18, 0x18, 0x3C, 0x66, 0x66, 0xC3, 0, 0, 0, 0},  // FBh cross
    {0, 0x0F, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0xEC, 0x6C, 0x6C, 0x3C, 0x1C, 0, 0, 0, 0},  // FDh radical
    {0x78, 0xCC, 0x18, 0x30, 0x60, 0xFC, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},              // FEh raised 2
};

RegisterRecord Call(std::uint8_t number, std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0,
                    std::uint16_t dx = 0) {
  RegisterRecord regs;
  regs.AX = ax, regs.BX = bx, regs.CX = cx, regs.DX = dx;
  platform::Interrupt(number, regs);
  return regs;
}

void Put(int column, int row, const std::string& text, std::uint8_t attribute) {
  std::uint8_t* page = platform::ColorTextPage();
  for (std::size_t i = 0; i < text.size() && column + i <= tabulon::platform::kScreenColumns; ++i) {
    std::uint8_t* cell = page + tabulon::platform::TextCellOffset(column + static_cast<int>(i), row);
    cell[0] = static_cast<std::uint8_t>(text[i]);
    cell[1] = attribute;
  }
}

void LoadGlyphs(std::uint16_t first, const std::uint8_t (*bitmaps)[16]) {
  platform::CopyToMemory(platform::kTransferSegment, 0, bitmaps, 32);
  RegisterRecord regs;
  regs.AX = 0x1110, regs.BX = 0x1000, regs.CX = 2, regs.DX = first;
  regs.ES = platform::kTransferSegment, regs.BP = 0;
  platform::Interrupt(0x10, regs);
}

void DrawScreen() {
  Call(0x10, 0x1003, 0x0000);        // blinking off: bit 7 brightens the background
  Call(0x10, 0x1000, 0x2601);        // palette register 1 := 26h
  LoadGlyphs(0xFA, kGlyphs);
  LoadGlyphs(0xFD, kGlyphs + 2);
  platform::OutPort(0x3D4, 0x0A), platform::OutPort(0x3D5, 0x20);  // cursor off
  Put(1, 1, "Terminal test", 0x1F);
  Put(1, 2, "\xFA\xFB\xFD\xFE", 0x07);
  Put(1, 3, "B", 0x9E);
  for (int row = 10; row <= tabulon::platform::kScreenRows; ++row)
    for (int column = 1; column <= tabulon::platform::kScreenColumns; ++column) {
      const int code = ((row - 10) * tabulon::platform::kScreenColumns + column - 1) & 0xFF;
      Put(column, row, std::string(1, static_cast<char>(code)), static_cast<std::uint8_t>(column * 7 + row * 13));
    }
}

void DumpScreen() {
  std::FILE* file = std::fopen("screen.tmp", "wb");
  if (!file) return;
  std::fwrite(platform::ColorTextPage(), 1, platform::kTextPageBytes, file);
  std::fclose(file);
  std::rename("screen.tmp", "screen.bin");
}

std::string Where(const RegisterRecord& regs) {
  return std::to_string(regs.CX / 8 + 1) + "," + std::to_string(regs.DX / 8 + 1);
}

struct ProgramState {
  std::string keys, states;
  std::uint16_t buttons = 0, x = 0, y = 0;
  bool ignore_end = false;
};

// Returns false when the key ends the program.
bool OnKey(ProgramState& s) {
  const RegisterRecord key = Call(0x16, 0x0000);
  const std::uint8_t ch = platform::Low(key.AX);
  s.keys += std::to_string(platform::High(key.AX)) + "/" + std::to_string(ch) + " ";
  if (s.keys.size() > 80) s.keys.erase(0, s.keys.size() - 80);
  Put(1, 6, s.keys, 0x07);
  switch (ch) {
    case 'q': return false;
    case 'f': platform::RunError(200);
    case 's': std::raise(SIGSEGV); break;
    case 'a': std::abort();
    case 'c':
      Call(0x10, 0x0200, 0, 0, platform::Word(7, 9));
      platform::OutPort(0x3D4, 0x0A), platform::OutPort(0x3D5, 0x0D);
      platform::OutPort(0x3D4, 0x0B), platform::OutPort(0x3D5, 0x0E);
      break;
    case 'b': Call(0x10, 0x0E07); break;
    case 'k': Call(0x10, 0x1003, 0x0001); break;
    case 'd': DumpScreen(); break;
    case 'i': s.ignore_end = true; break;
    default: break;
  }
  return true;
}

// Returns false when the mouse ends the program.
bool OnMouse(ProgramState& s, const RegisterRecord& regs) {
  const bool moved = regs.CX != s.x || regs.DX != s.y;
  if (regs.BX & ~s.buttons) s.states += 'P';
  if (moved && s.buttons) s.states += 'M';
  if (s.buttons & ~regs.BX) {
    s.states += 'R';
    const bool right = (s.buttons & ~regs.BX) & 2;
    Put(1, 5, std::string(right ? "right " : "left ") + Where(regs) + "   ", 0x07);
    if (right) return false;
  }
  if (s.states.size() > 80) s.states.erase(0, s.states.size() - 80);
  Put(1, 7, s.states, 0x07);
  s.buttons = regs.BX, s.x = regs.CX, s.y = regs.DX;
  return true;
}

void MainLoop() {
  ProgramState state;
  for (;;) {
    try {
      const RegisterRecord mouse = Call(0x33, 0x0003);
      if (!OnMouse(state, mouse)) return;
    } catch (const platform::EndRequest&) {
      if (!state.ignore_end) throw;
    }
    const RegisterRecord ready = Call(0x16, 0x0100);
    if (!(ready.Flags & 0x0040) && !OnKey(state)) return;
  }
}

void TestProgram() {
  if (std::FILE* marker = std::fopen(kMarker, "w")) std::fclose(marker);
  if (Call(0x33, 0x0000).AX != 0xFFFF) {
    Put(1, 1, "Terminal test", 0x07);
    Put(1, 2, "This program requires a mouse.", 0x07);
    std::remove(kMarker);
    return;
  }
  DrawScreen();
  Call(0x33, 0x0001);
  try {
    MainLoop();
  } catch (const platform::EndRequest&) {
  }
  Call(0x33, 0x0002);
  Call(0x10, 0x0003);  // mode 3 again: the screen cleared, the font and palette back
  std::remove(kMarker);
}

}  // namespace

int main(int argc, char** argv) {
  tabulon::host::ProgramInfo info;
  info.name = "terminal_test_program";
  info.version_text = "terminal test program";
  info.summary = "Exercises the terminal host.";
  info.entry = TestProgram;
  return tabulon::host::HostMain(argc, argv, info);
}
