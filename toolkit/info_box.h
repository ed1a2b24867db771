// Information boxes: a box of text lines that opens next to the pointer,
// stays until a full click of any button and then leaves the screen as it
// was. No highlight, no result.
#pragma once

#include <cstdint>

#include "platform/pstring.h"

namespace tabulon {

void CreateInfoBox();
// Appends a line (cut to 80 characters).
void AddInfoLine(std::uint8_t box, const PString& text);
// Clamps the box to the screen and draws it.
void DrawInfoBox(std::uint8_t box);
// Shows the box at the pointer until release, press, release.
void ShowInfoBox(std::uint8_t box);

}  // namespace tabulon
