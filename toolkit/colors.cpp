#include "toolkit/colors.h"

#include "console/text_screen.h"

namespace tabulon {
namespace {

ColorScheme scheme;

}  // namespace

ColorScheme& Colors() { return scheme; }

// Some defaults are taken from others, in this order, so that the marks and
// labels match the window body and the paged lists match the list boxes.
// The relations hold for the defaults only.
void SetDefaultColors() {
  scheme.WindowBody = {0, 7};
  scheme.WindowTitle = {31, 11};
  const ColorPair mark = {static_cast<std::uint8_t>(scheme.WindowBody.foreground + 16),
                          scheme.WindowBody.background};
  scheme.RadioMark = mark;
  scheme.CheckMark = mark;
  scheme.LabelText = scheme.WindowBody;
  scheme.InputText = {16, 7};
  scheme.ButtonHot = {31, 0};
  scheme.ButtonNormal = {23, 0};
  scheme.ListSelected = {31, scheme.WindowTitle.background};
  scheme.ListBody = {16, 7};
  scheme.PagedSelected = scheme.ListSelected;
  scheme.PagedBody = scheme.ListBody;
  scheme.GaugeRest = {31, 7};
  scheme.GaugeBar = {31, 0};
  scheme.MenuBody = {23, 0};
  scheme.MenuSelected = {16, 7};
  scheme.InfoBody = {16, 5};
  scheme.TipText = {16, 10};
}

void SetLabelColors(std::uint8_t foreground, std::uint8_t background) {
  scheme.LabelText = {foreground, background};
}

void SetButtonColors(std::uint8_t hot_foreground, std::uint8_t hot_background,
                     std::uint8_t normal_foreground, std::uint8_t normal_background) {
  scheme.ButtonHot = {hot_foreground, hot_background};
  scheme.ButtonNormal = {normal_foreground, normal_background};
}

void SetTipColors(std::uint8_t foreground, std::uint8_t background) {
  scheme.TipText = {foreground, background};
}

void SelectColors(const ColorPair& pair) {
  SetForeground(pair.foreground);
  SetBackground(pair.background);
}

}  // namespace tabulon
