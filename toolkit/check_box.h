// Check boxes: a three-cell mark box and a label on one row. A click
// anywhere on the box flips its state; the state is copied into the layer's
// CheckState, where the program reads it.
#pragma once

#include <cstdint>

#include "platform/pstring.h"

namespace tabulon {

// The mark of a checked box; the toolkit's start-up redraws it as a cross.
inline constexpr std::uint8_t kCheckMarkChar = 0xFB;

// The next check box at (x, y): width = label + 4; any non-zero state is marked.
void CreateCheckBox(std::uint8_t x, std::uint8_t y, std::uint8_t state, const PString& label);
// Flips the state to 1 or 0 and redraws the mark cell only.
void ToggleCheckBox(std::uint8_t box);
// The check-box step of a click.
void ClickCheckBox();
void SetCheckBoxHint(std::uint8_t box, const PString& hint);

}  // namespace tabulon
