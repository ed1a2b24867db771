// Gauges: a one-row bar showing a value from 1 to a maximum as a
// proportionally filled bar, stepped down and up by clicks on the cell just
// left (x) and just right (x + width + 1) of the bar. Records live in the
// registry's gauge table; the layer's GaugeChoice holds each value as last
// drawn.
#pragma once

#include <cstdint>

#include "platform/pstring.h"

namespace tabulon {

// The step cells the creator draws in the body's colours.
inline constexpr std::uint8_t kGaugeDownChar = 0x11;  // a left-pointing triangle
inline constexpr std::uint8_t kGaugeUpChar = 0x10;    // a right-pointing triangle

// The next gauge: decrease cell at (x, y), bar cells x + 1 to x + width,
// increase cell x + width + 1. Draws both step cells, the bar empty, then
// the value. RunError(201) for a maximum of 0, a value outside 1 to the
// maximum, or a gauge of more than 80 columns (width above 78).
void CreateGauge(std::uint8_t x, std::uint8_t y, std::uint8_t width, std::uint8_t maximum,
                 std::uint8_t value);
// The filled part, Trunc(value / maximum * width) cells computed in Real48,
// then the rest; stores the value in GaugeChoice. At value 1 the filled part
// is not drawn and the rest covers only width - filled cells from x + 1.
void DrawGauge(std::uint8_t gauge);
// The gauge step of a click.
void ClickGauge();
void SetGaugeHint(std::uint8_t gauge, const PString& hint);

}  // namespace tabulon
