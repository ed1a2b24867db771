// Labels: text on one row whose span is fixed at creation by the length of
// the first text; later texts are written into the same span.
#pragma once

#include <cstdint>

#include "platform/pstring.h"

namespace tabulon {

// The next label of the current layer at (x, y), as wide as `text`, which is
// drawn in full in the LabelText colours.
void CreateLabel(std::uint8_t x, std::uint8_t y, const PString& text);
// Blanks the label's span and writes `text` cut to the label's width.
void SetLabelText(std::uint8_t label, const PString& text);
// The label step of a click: records the label under the release in LabelChoice.
void ClickLabel();

}  // namespace tabulon
