// Radio buttons: all radio buttons of a layer form one group; selecting one
// clears the mark of every other. The selected one's number is left in the
// layer's RadioChoice. Records live in the registry's radio-button table.
#pragma once

#include <cstdint>

#include "platform/pstring.h"

namespace tabulon {

// The mark of the selected button; the toolkit's start-up redraws it as a dot.
inline constexpr std::uint8_t kRadioMarkChar = 0xFA;

// The next radio button at (x, y), drawn like a check box: a blank, the mark
// cell at x + 1, a blank, then a blank and the label in the body's colours;
// width = label + 4. With `selected` not 0 it becomes the group's selection
// (every mark rewritten, RadioChoice set). A label of more than 76
// characters (a button wider than the screen) is RunError(201).
void CreateRadioButton(std::uint8_t x, std::uint8_t y, std::uint8_t selected, const PString& label);
// Rewrites every mark of the layer: a blank for all, the dot for `button`.
void SelectRadioButton(std::uint8_t button);
// The radio-button step of a click.
void ClickRadioButton();
void SetRadioButtonHint(std::uint8_t button, const PString& hint);

}  // namespace tabulon
