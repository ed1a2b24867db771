// The one screen capture: the page of the video mode, and the cell look
// (pointer XOR, blink decode) that every renderer reads from it.
#include "host/core/screen_capture.h"

#include <gtest/gtest.h>

#include "host/terminal/terminal_bridge.h"
#include "host/vga/vga_render.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/registers.h"

namespace tabulon::host {
namespace {

void SetMode(std::uint8_t mode) {
  platform::RegisterRecord regs;
  regs.AX = mode;
  platform::Interrupt(0x10, regs);
}

// The terminal and the VGA picture both show the page of the mode: the
// monochrome page in mode 7, the colour page otherwise.
TEST(ScreenCapture, EveryRendererShowsThePageOfTheVideoMode) {
  platform::ResetMachine();
  for (std::uint8_t mode : {7, 3}) {
    SetMode(mode);
    platform::TextPage(platform::kMonoTextSegment)[0] = 'M';
    platform::TextPage(platform::kColorTextSegment)[0] = 'C';
    const char32_t expected = mode == 7 ? U'M' : U'C';
    ScreenState screen;
    CaptureScreen(screen);
    EXPECT_EQ(screen.cells[0], expected) << int(mode);
    TerminalBridge bridge;
    std::string frame;
    BuildFrame(bridge, frame);
    EXPECT_EQ(bridge.image.cells[0][0].glyph, expected) << "terminal in mode " << int(mode);
  }
  platform::ResetMachine();
}

TEST(ScreenCapture, ShowCellAppliesThePointerAndTheBlinkSwitch) {
  ScreenState screen;
  screen.cells[0] = 'x', screen.cells[1] = 0x9E;  // column 1: bit 7, background 1, foreground 14
  screen.cells[2] = 'y', screen.cells[3] = 0x1F;  // column 2
  const struct {
    bool blink, pointer_on_second;
    ShownCell first, second;
  } cases[] = {
      {false, false, {'x', 14, 9, false}, {'y', 15, 1, false}},
      {true, false, {'x', 14, 1, true}, {'y', 15, 1, false}},
      {true, true, {'x', 14, 1, true}, {'y', 8, 6, false}},  // 1Fh XOR 77h = 68h
      {false, true, {'x', 14, 9, false}, {'y', 8, 6, false}},
  };
  for (const auto& c : cases) {
    screen.blink = c.blink;
    screen.pointer_visible = c.pointer_on_second;
    screen.pointer_column = 2, screen.pointer_row = 1;
    for (int column : {0, 1}) {
      const ShownCell got = ShowCell(screen, column, 0);
      const ShownCell& want = column == 0 ? c.first : c.second;
      EXPECT_EQ(got.ch, want.ch);
      EXPECT_EQ(got.foreground, want.foreground) << c.blink << c.pointer_on_second << column;
      EXPECT_EQ(got.background, want.background) << c.blink << c.pointer_on_second << column;
      EXPECT_EQ(got.blinks, want.blinks) << c.blink << c.pointer_on_second << column;
    }
  }
  const ShownCell off = ShowCell(screen, 80, 0);  // off the screen: nothing read
  EXPECT_EQ(off.ch, 0);
  EXPECT_EQ(ShowCell(screen, 0, -1).ch, 0);
}

}  // namespace
}  // namespace tabulon::host
