// The emulated PC put back into the state DOS leaves it in for a program.
#include "platform/machine.h"

#include "platform/input.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/mouse.h"
#include "platform/runtime.h"
#include "platform/video.h"

namespace tabulon::platform {

// Memory first: the mode set and the keyboard then write their parts of the
// BIOS data area and the text page into it.
void ResetMachine() {
  ResetMemory();
  ResetVideo();
  ResetKeyboard();
  ResetMouse();
  ResetInput();
  ResetRuntime();
}

}  // namespace tabulon::platform
