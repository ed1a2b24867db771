// Push buttons: three-row blocks of colour with the caption in the middle
// row. At most one button of a layer is drawn hot: the one last clicked or,
// when the program asks for it, the one the pointer last rested on. Its
// number is in ButtonChoice, with bit 7 set when it was only hovered.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/pstring.h"

namespace tabulon {

inline constexpr std::uint8_t kHoverFlag = 0x80;

// A button's size: three rows, and the caption with two columns either side.
inline constexpr int kPushButtonHeight = 3;
constexpr int PushButtonWidth(std::size_t caption_length) { return static_cast<int>(caption_length) + 4; }

// The next button at (x, y) of that size. A non-zero
// `highlighted` draws it hot and makes it ButtonChoice.
void CreatePushButton(std::uint8_t x, std::uint8_t y, std::uint8_t highlighted,
                      const PString& caption);
// Redraws every button of the layer: all in ButtonNormal, then `hot` in ButtonHot.
void DrawPushButtons(std::uint8_t hot);
// The push-button step of a click.
void ClickPushButton();
// The hover highlight: the button under the pointer becomes hot.
void HighlightButtonUnderMouse();

}  // namespace tabulon
