#include "toolkit/gauge.h"

namespace tabulon {

void DrawGauge(std::uint8_t) {}

void ClickGauge() {}

}  // namespace tabulon
