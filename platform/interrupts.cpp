// Software-interrupt dispatch: each interrupt number to the service module
// that answers it.
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/registers.h"
#include "platform/video.h"

namespace tabulon::platform {

void Interrupt(std::uint8_t number, RegisterRecord& regs) {
  switch (number) {
    case 0x10: VideoBios(regs); break;
    case 0x16: KeyboardBios(regs); break;
    case 0x33: MouseDriver(regs); break;
    default: break;
  }
}

}  // namespace tabulon::platform
