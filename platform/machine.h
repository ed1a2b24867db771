// The emulated PC as a whole.
#pragma once

namespace tabulon::platform {

// Puts every platform module back to the state DOS leaves the PC in for a
// program: mode 3 (mode byte 3), the text page blank in attribute 07h, the
// hardware cursor at the top-left cell with the mode's shape, the standard
// font, the default palette, blinking on, an empty key buffer, the mouse
// present with its pointer hidden at the screen's centre, no queued input, an
// empty exit chain and heap. A host calls it before the program runs.
void ResetMachine();

}  // namespace tabulon::platform
