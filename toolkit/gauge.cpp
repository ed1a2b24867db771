#include "toolkit/gauge.h"

#include "platform/memory.h"
#include "real48/real48.h"
#include "console/mouse.h"
#include "console/text_screen.h"
#include "toolkit/colors.h"
#include "toolkit/registry.h"

namespace tabulon {
namespace {

inline constexpr int kMaxWidth = platform::kScreenColumns - 2;  // the bar and its two step cells on one row

// Trunc(value / maximum * width) in Real48, division first. A failed
// division (a maximum of 0 written into the record) fills nothing; a value
// above the maximum fills at most the bar.
int FilledCells(const GaugeRecord& gauge) {
  const RealResult ratio = RealDiv(RealFromInt(gauge.value), RealFromInt(gauge.maximum));
  if (!ratio.ok()) return 0;
  const RealResult cells = RealMul(ratio.value, RealFromInt(gauge.width));
  if (!cells.ok()) return 0;
  const IntResult filled = RealTrunc(cells.value);
  if (!filled.ok() || filled.value < 0) return 0;
  return filled.value > gauge.width ? gauge.width : filled.value;
}

}  // namespace

void CreateGauge(std::uint8_t x, std::uint8_t y, std::uint8_t width, std::uint8_t maximum,
                 std::uint8_t value) {
  if (maximum == 0 || value < 1 || value > maximum || width > kMaxWidth) platform::RunError(201);
  GaugeRecord& gauge = AddRecord(CurrentTables().gauges);
  gauge.x = x;
  gauge.y = y;
  gauge.width = width;
  gauge.maximum = maximum;
  gauge.value = value;
  SelectColors(Colors().WindowBody);
  GotoXY(x, y);
  WriteRepeated(kGaugeDownChar, 1);
  GotoXY(Byte(x + width + 1), y);
  WriteRepeated(kGaugeUpChar, 1);
  // The bar starts empty: the drawing at value 1 leaves its last cells alone.
  SelectColors(Colors().GaugeRest);
  GotoXY(Byte(x + 1), y);
  WriteBlanks(width);
  DrawGauge(CurrentTables().gauges.count);
}

void DrawGauge(std::uint8_t number) {
  GaugeRecord& gauge = Gauge(number);
  MouseHide();
  const int filled = FilledCells(gauge);
  if (gauge.width > 0) {
    SelectColors(Colors().GaugeBar);
    GotoXY(Byte(gauge.x + 1), gauge.y);
    // At value 1 the filled part is skipped and the rest starts at x + 1,
    // so the last `filled` cells keep what they showed: kept as designed.
    if (gauge.value > 1) WriteBlanks(filled);
    SelectColors(Colors().GaugeRest);
    if (gauge.value < gauge.maximum) WriteBlanks(gauge.width - filled);
  }
  GaugeChoice(number) = gauge.value;
  MouseShow();
}

// A gauge whose value cannot move in the clicked direction is passed over.
void ClickGauge() {
  WaitForRelease();
  ReadPointer();
  const int c = Registry().PointerColumn;
  const int r = Registry().PointerRow;
  for (int n = 1; n <= CurrentTables().gauges.count; ++n) {
    GaugeRecord& gauge = Gauge(n);
    if (gauge.y != r) continue;
    if (c == gauge.x) {
      if (gauge.value <= 1) continue;
      gauge.value = Byte(gauge.value - 1);
    } else if (c == gauge.x + gauge.width + 1) {
      if (gauge.value >= gauge.maximum) continue;
      gauge.value = Byte(gauge.value + 1);
    } else {
      continue;
    }
    DrawGauge(Byte(n));
    return;
  }
}

void SetGaugeHint(std::uint8_t number, const PString& hint) { Gauge(number).hint = hint; }

}  // namespace tabulon
