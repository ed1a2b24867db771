// List boxes: up to 25 one-line items in a fixed rectangle, one of them
// highlighted as the selection; a click on an item selects it. There is no
// scrolling: item k has row y + k - 1. Records live in the registry's
// list-box table; the layer's ListChoice holds each box's selection as last
// drawn.
#pragma once

#include <cstdint>

#include "platform/pstring.h"

namespace tabulon {

// The next list box, spanning columns x to x + width and rows y to
// y + height - 1, with no items and no selection; drawn empty. RunError(201)
// for a box of more than 80 columns (width above 79) or a height outside
// 1 to 25.
void CreateListBox(std::uint8_t x, std::uint8_t y, std::uint8_t width, std::uint8_t height);
// Appends an item and redraws the box; the first item becomes the
// selection. RunError(201) beyond min(height, 25) items or for a text longer
// than the box is wide (width + 1 characters).
void AddListItem(std::uint8_t list, const PString& text);
// Draws the box with its items and the selected item's bar, and stores the
// selection in ListChoice. A selection outside 1 to min(item count, height)
// draws no bar.
void DrawListBox(std::uint8_t list);
// The list-box step of a click.
void ClickListBox();
void SetListBoxHint(std::uint8_t list, const PString& hint);

}  // namespace tabulon
