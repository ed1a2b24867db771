// The calculator as the build leaves it, read from one cell dump of the
// real program: every key's caption at its place, the window's title row,
// the indicator and display on row 3, the option boxes on rows 18 and 19,
// and the attribute of each role.
#include <gtest/gtest.h>

#include "calc/engine.h"
#include "tests/calc_program/tabulon_run.h"

namespace tabulon::testing {
namespace {

class BuiltCalculator : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The pointer leaves the keypad before the first pass, so no key is hot.
    run_ = new TabulonRun(RunTabulon({}, "move 60 23\ndump cells\n"));
    dump_ = new CellDump(ParseCells(Lines(run_->out), 0));
  }
  static void TearDownTestSuite() {
    delete dump_;
    delete run_;
  }
  static TabulonRun* run_;
  static CellDump* dump_;
};
TabulonRun* BuiltCalculator::run_ = nullptr;
CellDump* BuiltCalculator::dump_ = nullptr;

TEST_F(BuiltCalculator, EndsNormallyAndRemovesTheSwapFile) {
  EXPECT_EQ(run_->status, 0);
  EXPECT_FALSE(run_->swap_left);
  EXPECT_EQ(run_->err, "");
}

// Each key: a block of caption + 4 columns and three rows in ButtonNormal
// (37h), the caption in the middle row two columns in.
TEST_F(BuiltCalculator, EveryKeyShowsItsCaptionAtItsPlaceInTheNormalButtonColours) {
  for (const KeyRecord& key : kKeys) {
    SCOPED_TRACE(key.token);
    const int width = static_cast<int>(key.label.size()) + 4;
    EXPECT_EQ(dump_->Text(key.column + 2, key.row + 1, static_cast<int>(key.label.size())), key.label);
    for (int r = key.row; r < key.row + 3; ++r) {
      for (int c = key.column; c < key.column + width; ++c) EXPECT_EQ(dump_->Attr(c, r), 0x37) << c << "," << r;
    }
  }
}

TEST_F(BuiltCalculator, TitleRowSpansTheWindowWidth) {
  EXPECT_EQ(dump_->Text(1, 1, 7), "Tabulon");
  for (int c = 1; c <= 46; ++c) EXPECT_EQ(dump_->Attr(c, 1), 0xBF) << c;
  EXPECT_EQ(dump_->Attr(47, 1), 0x07);
}

TEST_F(BuiltCalculator, IndicatorAndDisplayFillRowThreeInBlackOnBrightWhite) {
  EXPECT_EQ(dump_->Text(3, 3, 42), DisplayLine("  ", "0."));
  for (int c = 3; c <= 44; ++c) EXPECT_EQ(dump_->Attr(c, 3), 0xF0) << c;
  EXPECT_EQ(dump_->Attr(2, 3), 0x70);
  EXPECT_EQ(dump_->Attr(45, 3), 0x70);
}

TEST_F(BuiltCalculator, OptionBoxesAreCheckedOnRowsEighteenAndNineteen) {
  struct Box {
    int row;
    std::string label;
  };
  for (const Box& box : {Box{18, "Enable sensitive button"}, Box{19, "Use vivid colors"}}) {
    SCOPED_TRACE(box.label);
    EXPECT_EQ(dump_->Text(3, box.row, 3), " \xFB ");
    for (int c = 3; c <= 5; ++c) EXPECT_EQ(dump_->Attr(c, box.row), 0xF0);
    EXPECT_EQ(dump_->Text(7, box.row, static_cast<int>(box.label.size())), box.label);
    EXPECT_EQ(dump_->Attr(7, box.row), 0x70);
  }
}

// The window covers columns 1-46 and rows 1-21 in the body colours where no
// widget is; the rest of the screen was cleared in the normal attribute.
TEST_F(BuiltCalculator, WindowBodyAndTheClearedScreenAroundIt) {
  for (int r = 2; r <= 21; ++r) {
    EXPECT_EQ(dump_->Attr(1, r), 0x70) << r;
    EXPECT_EQ(dump_->Attr(46, r), 0x70) << r;
    EXPECT_EQ(dump_->Attr(47, r), 0x07) << r;
  }
  EXPECT_EQ(dump_->Attr(16, 6), 0x70);
  for (int c = 1; c <= 80; ++c) EXPECT_EQ(dump_->Attr(c, 22), 0x07) << c;
  EXPECT_EQ(dump_->Text(1, 22, 80), std::string(80, ' '));
}

}  // namespace
}  // namespace tabulon::testing
