// The window host's input mapping on arbitrary window events: mouse motion
// and buttons at any pixel (negative and far outside the window), any key
// with any modifiers, typed text of any bytes (invalid UTF-8 among them),
// focus loss. The events it posts are applied through the mouse driver.
// Checked: the pointer stays on the screen's 80 x 25 cells, the buttons
// held are only the driver's three, and a key either reaches the key buffer
// or is dropped, never more than one key per typed character.
#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "host/window/window_input.h"
#include "platform/input.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/mouse.h"
#include "tests/fuzz/fuzz_check.h"

namespace tabulon::fuzz {
namespace {

struct Bytes {
  const std::uint8_t* data;
  std::size_t size, at = 0;
  bool Empty() const { return at >= size; }
  std::uint8_t Byte() { return at < size ? data[at++] : 0; }
  std::int32_t Int() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | Byte();
    return static_cast<std::int32_t>(v);
  }
};

SDL_Event NextEvent(Bytes& in) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  switch (in.Byte() % 6) {
    case 0:
      e.type = SDL_MOUSEMOTION;
      e.motion.x = in.Int() % 2000;
      e.motion.y = in.Int() % 2000;
      break;
    case 1:
    case 2:
      e.type = in.Byte() & 1 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      e.button.button = in.Byte() % 8;
      e.button.x = in.Int() % 2000;
      e.button.y = in.Int() % 2000;
      break;
    case 3:
      e.type = SDL_KEYDOWN;
      e.key.keysym.sym = in.Int();
      e.key.keysym.mod = static_cast<std::uint16_t>(in.Byte() << 8 | in.Byte());
      break;
    case 4:
      e.type = SDL_TEXTINPUT;
      for (char& c : e.text.text) c = static_cast<char>(in.Byte());  // no terminating zero either
      break;
    default:
      e.type = SDL_WINDOWEVENT;
      e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
      break;
  }
  return e;
}

void ApplyAll() {
  platform::RegisterRecord regs;
  while (platform::PendingInputCount() > 0) {
    regs = platform::RegisterRecord{};
    regs.AX = 3;
    platform::MouseDriver(regs);
    Check(regs.CX <= 632 && regs.DX <= 192 && regs.CX % 8 == 0 && regs.DX % 8 == 0,
          "pointer at " + std::to_string(regs.CX) + "," + std::to_string(regs.DX));
    Check((regs.BX & ~7u) == 0, "buttons " + std::to_string(regs.BX));
  }
}

}  // namespace
}  // namespace tabulon::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tabulon;
  platform::ResetMachine();
  platform::SetHoldPolls(1);
  host::WindowInput input;
  fuzz::Bytes in{data, size};
  while (!in.Empty()) {
    const SDL_Event event = fuzz::NextEvent(in);
    const int keys_before = platform::KeysWaiting();
    host::TranslateWindowEvent(event, input);
    host::FlushWindowInput(input);
    fuzz::ApplyAll();
    if (event.type == SDL_TEXTINPUT) {
      fuzz::Check(platform::KeysWaiting() - keys_before <= static_cast<int>(sizeof event.text.text),
                  "more keys than bytes typed");
    }
  }
  platform::ResetMachine();
  return 0;
}
