// Click dispatch: the toolkit has no event queue and no focus. When the
// program sees the left button alone, it calls DispatchClick once, which
// offers the press to every kind's handler of the current layer in a fixed
// order; each handler decides from the pointer whether one of its widgets
// was hit and leaves its result in the layer's result values.
#pragma once

namespace tabulon {

// The drag runs first, while the button is still held; every other handler
// waits for the release, so a click acts where it is released. The input
// lines come first and last: the last call edits the line on which a press
// that ended an edit was released.
void DispatchClick();

}  // namespace tabulon
