// Hover tips: while the pointer rests on a widget whose hint is not empty,
// its hint is shown as a one-row tip below and right of the pointer, over a
// saved screen, until the pointer leaves the widget or the left button is
// pressed. No delay and no timer: the tip is tied to the pointer's presence.
#pragma once

#include <cstdint>

#include "toolkit/registry.h"

namespace tabulon {

// The nine kinds in order: radio buttons, check boxes, labels, input lines,
// push buttons, list boxes, gauges, windows, paged lists.
void WatchHoverTips();
// One kind's sweep over widgets 1 to count; blocks while a tip is shown.
void WatchKindTips(WidgetKind kind);
// Shows the hint of widget `number` of `kind` at the pointer.
void DrawHoverTip(WidgetKind kind, std::uint8_t number);
// Restores the screen saved by DrawHoverTip.
void RemoveHoverTip();

}  // namespace tabulon
