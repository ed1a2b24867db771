// Radio buttons: all radio buttons of a layer form one group; the selected
// one's number is in RadioChoice. Records live in the registry's radio-button
// table; the toolkit offers no operation that creates one.
//
// Not built yet: the operations are empty steps, so that the click dispatch
// already has its radio-button step in place.
#pragma once

#include <cstdint>

namespace tabulon {

// The mark of the selected button; the toolkit's start-up redraws it as a dot.
inline constexpr std::uint8_t kRadioMarkChar = 0xFA;

void SelectRadioButton(std::uint8_t button);
// The radio-button step of a click.
void ClickRadioButton();

}  // namespace tabulon
