// List boxes: up to 25 one-line items in a fixed rectangle, one selected.
// Records live in the registry's list-box table; the toolkit offers no
// operation that creates one.
//
// Not built yet: the draw operation and the handler are empty steps, so that
// the click dispatch already has its list-box step in place.
#pragma once

#include <cstdint>

namespace tabulon {

void DrawListBox(std::uint8_t list);
// The list-box step of a click.
void ClickListBox();

}  // namespace tabulon
