// Gauges: creation and its limits, the fill through Real48, the value-1
// drawing, the step cells and hints.
#include <string>

#include "tests/toolkit/toolkit_fixture.h"

namespace tabulon::testing {
namespace {

using GaugeTest = ToolkitTest;

constexpr int kX = 10, kY = 8;
constexpr std::uint16_t kBarCell = 0x8F20;
constexpr std::uint16_t kRestCell = 0xFF20;

// The bar cells x + 1 .. x + width as B (filled), R (rest), M (marker) or ?.
std::string BarCells(int x, int y, int width) {
  std::string cells;
  for (int c = x + 1; c <= x + width; ++c) {
    const std::uint16_t cell = LoadCell(c, y);
    cells += cell == kBarCell ? 'B' : cell == kRestCell ? 'R' : cell == kMarker ? 'M' : '?';
  }
  return cells;
}
void MarkBar(int x, int y, int width) {
  for (int c = x + 1; c <= x + width; ++c) StoreCell(c, y, kMarker);
}
std::string Cells(int bar, int rest, int kept) {
  return std::string(bar, 'B') + std::string(rest, 'R') + std::string(kept, 'M');
}

TEST_F(GaugeTest, CreationDrawsTheStepCellsAndTheBar) {
  FillPattern();
  CreateGauge(kX, kY, 20, 10, 5);
  EXPECT_EQ(LoadCell(kX, kY), 0x7000 | kGaugeDownChar);
  EXPECT_EQ(LoadCell(kX + 21, kY), 0x7000 | kGaugeUpChar);
  EXPECT_EQ(BarCells(kX, kY, 20), Cells(10, 10, 0));
  EXPECT_EQ(LoadCell(kX + 22, kY), PatternCell(kX + 22, kY));
  EXPECT_EQ(GaugeChoice(1), 5);
  // At value 1 the drawing leaves the bar's last cells alone; the creator
  // has blanked them in the rest colours first.
  CreateGauge(kX, kY + 1, 20, 4, 1);
  EXPECT_EQ(BarCells(kX, kY + 1, 20), Cells(0, 20, 0));
}

TEST_F(GaugeTest, CreationKeepsTheLimits) {
  const struct {
    int width, maximum, value, fault;
  } cases[] = {{20, 0, 1, 201}, {20, 5, 0, 201}, {20, 5, 6, 201}, {79, 5, 1, 201},
               {78, 5, 5, 0},   {0, 1, 1, 0},    {20, 255, 255, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(FaultOf([&c] {
                CreateGauge(1, 2, static_cast<std::uint8_t>(c.width), static_cast<std::uint8_t>(c.maximum),
                            static_cast<std::uint8_t>(c.value));
              }),
              c.fault)
        << c.width << " " << c.maximum << " " << c.value;
  }
}

// The filled length is Trunc(value / maximum * width) in Real48, division
// first: 5 / 7 * 21 comes out just below 15, and 3 / 11 * 55 reaches 15
// where binary doubles fall short of it.
TEST_F(GaugeTest, TheFillIsComputedThroughReal48) {
  const struct {
    int width, maximum, value;
    std::string cells;
  } cases[] = {
      {20, 10, 5, Cells(10, 10, 0)},
      {20, 10, 10, Cells(20, 0, 0)},
      {10, 4, 3, Cells(7, 3, 0)},
      {10, 3, 2, Cells(6, 4, 0)},
      {21, 7, 5, Cells(14, 7, 0)},
      {55, 11, 3, Cells(15, 40, 0)},
      {1, 2, 2, Cells(1, 0, 0)},
  };
  for (const auto& c : cases) {
    DisposeAllWidgets();
    CreateGauge(kX, kY, static_cast<std::uint8_t>(c.width), static_cast<std::uint8_t>(c.maximum),
                static_cast<std::uint8_t>(c.value));
    MarkBar(kX, kY, c.width);
    DrawGauge(1);
    EXPECT_EQ(BarCells(kX, kY, c.width), c.cells) << c.value << " of " << c.maximum << " on " << c.width;
  }
}

// Kept as designed: at value 1 the filled part is skipped and the rest
// covers only width - filled cells from x + 1, so the last cells keep what
// they showed; at the maximum the rest is not drawn.
TEST_F(GaugeTest, ValueOneLeavesTheLastFilledCellsAsTheyWere) {
  const struct {
    int width, maximum;
    std::string cells;
  } cases[] = {
      {20, 4, Cells(0, 15, 5)},  // f = 5
      {10, 10, Cells(0, 9, 1)},  // f = 1
      {10, 20, Cells(0, 10, 0)}, // f = 0
      {10, 1, Cells(0, 0, 10)},  // value 1 is the maximum: nothing drawn
  };
  for (const auto& c : cases) {
    DisposeAllWidgets();
    CreateGauge(kX, kY, static_cast<std::uint8_t>(c.width), static_cast<std::uint8_t>(c.maximum), 1);
    MarkBar(kX, kY, c.width);
    DrawGauge(1);
    EXPECT_EQ(BarCells(kX, kY, c.width), c.cells) << "maximum " << c.maximum << " width " << c.width;
    EXPECT_EQ(GaugeChoice(1), 1);
  }
}

TEST_F(GaugeTest, WidthZeroDrawsNothingButStoresTheValue) {
  CreateGauge(kX, kY, 0, 5, 2);
  Gauge(1).value = 4;
  StoreCell(kX + 1, kY, kMarker);
  DrawGauge(1);
  EXPECT_EQ(LoadCell(kX + 1, kY), kMarker);
  EXPECT_EQ(GaugeChoice(1), 4);
}

// A maximum of 0 written into the record: the division fails, nothing is filled.
TEST_F(GaugeTest, AFailedDivisionFillsNothing) {
  CreateGauge(kX, kY, 10, 5, 3);
  Gauge(1).maximum = 0;
  MarkBar(kX, kY, 10);
  DrawGauge(1);
  EXPECT_EQ(BarCells(kX, kY, 10), Cells(0, 0, 10));
  EXPECT_EQ(GaugeChoice(1), 3);
  Gauge(1).maximum = 2;  // a value above the maximum fills no more than the bar
  Gauge(1).value = 200;
  StoreCell(kX + 11, kY, kMarker);
  DrawGauge(1);
  EXPECT_EQ(BarCells(kX, kY, 10), Cells(10, 0, 0));
  EXPECT_EQ(LoadCell(kX + 11, kY), kMarker);
}

TEST_F(GaugeTest, TheStepCellsMoveTheValueWithinItsRange) {
  CreateGauge(kX, kY, 10, 4, 2);  // decrease cell 10, increase cell 21
  const struct {
    int column, row, value;
    bool redrawn;
  } cases[] = {{kX, kY, 1, true},       {kX, kY, 1, false},      {kX + 11, kY, 2, true},
               {kX + 11, kY, 3, true},  {kX + 11, kY, 4, true},  {kX + 11, kY, 4, false},
               {kX + 5, kY, 4, false},  {kX + 10, kY, 4, false}, {kX + 12, kY, 4, false},
               {kX, kY + 1, 4, false},  {kX, kY, 3, true}};
  for (const auto& c : cases) {
    StoreCell(kX + 1, kY, kMarker);
    ClickAt(c.column, c.row, ClickGauge);
    EXPECT_EQ(Gauge(1).value, c.value) << "column " << c.column << " row " << c.row;
    EXPECT_EQ(GaugeChoice(1), c.value);
    EXPECT_EQ(LoadCell(kX + 1, kY) != kMarker, c.redrawn) << "column " << c.column << " row " << c.row;
  }
}

// A gauge whose value cannot move is passed over: the next gauge with a
// step cell there takes the click.
TEST_F(GaugeTest, AGaugeThatCannotMoveIsPassedOver) {
  CreateGauge(kX, kY, 5, 3, 1);
  CreateGauge(kX, kY, 8, 3, 3);
  ClickAt(kX, kY, ClickGauge);
  EXPECT_EQ(Gauge(1).value, 1);
  EXPECT_EQ(Gauge(2).value, 2);
  ClickAt(kX, kY, ClickGauge);
  EXPECT_EQ(Gauge(2).value, 1);
  ClickAt(kX, kY, ClickGauge);
  EXPECT_EQ(Gauge(2).value, 1);
}

TEST_F(GaugeTest, HintsAreKeptTo80Characters) {
  CreateGauge(kX, kY, 10, 4, 2);
  EXPECT_TRUE(Gauge(1).hint.empty());
  SetGaugeHint(1, PString(std::string(90, 'h')));
  EXPECT_EQ(Gauge(1).hint.size(), 80u);
}

}  // namespace
}  // namespace tabulon::testing
