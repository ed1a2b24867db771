// The colour scheme: one foreground/background pair for each of the
// toolkit's eighteen drawing roles, shared by both layers. A drawing
// operation selects its role's pair right before it writes, so a changed
// pair shows at the next drawing that uses it.
#pragma once

#include <cstdint>

namespace tabulon {

// Values as SetForeground and SetBackground take them: a foreground of 16 or
// more sets attribute bit 7 (a bright background once blinking is off).
struct ColorPair {
  std::uint8_t foreground = 0;
  std::uint8_t background = 0;
};

struct ColorScheme {
  ColorPair WindowBody;     // window body; a check box's label
  ColorPair WindowTitle;    // window title row
  ColorPair RadioMark;      // radio-button mark cells
  ColorPair CheckMark;      // a check box's three mark cells
  ColorPair LabelText;      // labels
  ColorPair InputText;      // input lines
  ColorPair ButtonHot;      // the highlighted push button
  ColorPair ButtonNormal;   // every other push button
  ColorPair ListSelected;   // a list box's selected item
  ColorPair ListBody;       // list box body
  ColorPair GaugeRest;      // unfilled part of gauges and position bars
  ColorPair GaugeBar;       // filled part of gauges and position bars
  ColorPair MenuBody;       // popup menu box and items
  ColorPair MenuSelected;   // the highlighted menu item
  ColorPair InfoBody;       // information box
  ColorPair TipText;        // hover tips
  ColorPair PagedSelected;  // a paged list's selected line
  ColorPair PagedBody;      // paged list body
};
static_assert(sizeof(ColorScheme) == 18 * sizeof(ColorPair), "eighteen roles");

ColorScheme& Colors();

void SetDefaultColors();
void SetLabelColors(std::uint8_t foreground, std::uint8_t background);
void SetButtonColors(std::uint8_t hot_foreground, std::uint8_t hot_background,
                     std::uint8_t normal_foreground, std::uint8_t normal_background);
void SetTipColors(std::uint8_t foreground, std::uint8_t background);

// Applies a pair to the text screen: SetForeground, then SetBackground.
void SelectColors(const ColorPair& pair);

}  // namespace tabulon
