// Gauges: a one-row bar showing a value from 1 to a maximum, stepped by
// clicks on the cells just left and right of the bar. Records live in the
// registry's gauge table; the toolkit offers no operation that creates one.
//
// Not built yet: the draw operation and the handler are empty steps, so that
// the click dispatch already has its gauge step in place.
#pragma once

#include <cstdint>

namespace tabulon {

void DrawGauge(std::uint8_t gauge);
// The gauge step of a click.
void ClickGauge();

}  // namespace tabulon
