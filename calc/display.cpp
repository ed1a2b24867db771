#include "calc/display.h"

#include <string_view>

namespace tabulon {
namespace {

// Indicator texts by state; the letter stands in the second cell, next to the display.
static constexpr std::string_view kIndicatorTexts[] = {
    "  ",  // 0 blank
    " M",  // 1 memory
    " E",  // 2 error
};
static_assert(sizeof(kIndicatorTexts) / sizeof(kIndicatorTexts[0]) == 3, "three indicator states");

FieldOutput display_output = nullptr;
FieldOutput indicator_output = nullptr;

// Drops '0' characters after the point from the end of text. A text without
// a point is left alone, so an integer's own zeros can never be taken.
void StripTrailingZeros(PString& text) {
  const std::size_t point = text.View().find('.');
  if (point == std::string_view::npos) return;
  std::size_t size = text.size();
  while (size > point + 1 && text.At(size) == '0') --size;
  text.Truncate(size);
}

}  // namespace

PString FormatDisplay(Real48 v) {
  PString text = RealToFixedText(v, kDisplayDecimals);
  StripTrailingZeros(text);
  if (text.size() >= kDisplayWidth) return text;
  PString padded;
  for (std::size_t i = text.size(); i < kDisplayWidth; ++i) padded.Append(' ');
  for (std::size_t i = 1; i <= text.size(); ++i) padded.Append(text.At(i));
  return padded;
}

void BindFieldOutputs(FieldOutput display, FieldOutput indicator) {
  display_output = display;
  indicator_output = indicator;
}

void ShowValue(Real48 v) {
  if (display_output) display_output(FormatDisplay(v));
}

void ShowIndicator(std::uint8_t state) {
  if (state >= sizeof(kIndicatorTexts) / sizeof(kIndicatorTexts[0]) || !indicator_output) return;
  indicator_output(PString(kIndicatorTexts[state]));
}

}  // namespace tabulon
