#include "calc/engine.h"

#include <gtest/gtest.h>

#include <string>

#include "calc/display.h"
#include "tests/calc/fake_fields.h"
#include "tests/calc/press_keys.h"

namespace tabulon {
namespace {

struct KeyCase {
  const char* keys;
  const char* shown;      // the display without its leading blanks
  const char* indicator;  // the two indicator cells
};

// The calculator as the window leaves it after a build: blank indicator, '0.'.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearFakeFields();
    ResetEngineState();
    ResetCalculator();
  }

  // Each case starts from a fresh calculator.
  void ExpectCases(const KeyCase* begin, const KeyCase* end) {
    for (const KeyCase* c = begin; c != end; ++c) {
      SetUp();
      PressKeys(c->keys);
      EXPECT_EQ(ShownNumber(), c->shown) << c->keys;
      EXPECT_EQ(g_fields.indicator, c->indicator) << c->keys;
    }
  }
};

TEST_F(EngineTest, ResetShowsZeroRightAlignedAndLeavesTheIndicator) {
  EXPECT_EQ(g_fields.display, std::string(38, ' ') + "0.");
  EXPECT_EQ(g_fields.indicator_writes, 0);
}

TEST_F(EngineTest, ArithmeticRunsLeftToRight) {
  const KeyCase cases[] = {
      {"2 + 3 x 4 =", "20.", "  "},
      {"12 - 20 =", "-8.", "  "},
      {".1 + .2 =", "0.3", "  "},
      {"100 / 3 =", "33.333333333", "  "},
      {"5 x 0 + 1 =", "6.", "  "},  // a typed 0 is no second operand: + replaces x
      {"5 x 0 =", "0.", "  "},      // equals does not test the operand
      {"5 + x 2 =", "10.", "  "},   // an operator right after another replaces it
      {"5 + 3 - 1 =", "7.", "  "},  // an operator evaluates a typed second operand
      {"5 + 3 -", "8.", "  "},
      {"5 +", "5.", "  "},          // the display keeps the first operand
      {"5 = 6", "56.", "  "},       // equals with nothing pending leaves the entry open
      {"5 + 3 = =", "8.", "  "},
      {"99999999999 x 99999999999 =", "9999999999800000000000.", "  "},
      {"3 SQRT SQR - 3 =", "-0.", "  "},
  };
  ExpectCases(std::begin(cases), std::end(cases));
}

TEST_F(EngineTest, FailedCalculationsEnterTheErrorState) {
  const KeyCase cases[] = {
      {"5 / 0 =", "5.", " E"},
      {"5 / =", "5.", " E"},
      {"0 1/x", "0.", " E"},
      {"0 - 4 = SQRT", "-4.", " E"},
      {"100000000 SQR", "10000000000000000.", " E"},  // squared and shown all the same
      {"99999999 SQR", "9999999800000000.", "  "},
      {"0 - 100000000 = SQR", "10000000000000000.", "  "},  // the limit is signed
      {"99999999999 SQR SQR", "9999999999800000000000.", " E"},  // the second one is dead
      {"99999999999 x 99999999999 x 99999999999 x 99999999999 =", "999999999970000000000000000000000.",
       " E"},  // the overflowing product leaves X as it was
      {"99999999999 x 99999999999 x 99999999999 x 99999999999 %", "999999999970000000000000000000000.", " E"},
      {"99999999999 x 99999999999 x 99999999999 / .0000000001 %", "999999999970000000000000000000000.", " E"},
      {"99999999999 x 99999999999 = SQR", "9999999999800000000000.", " E"},  // the square overflows too
      {".0000000001 SQR x .0000000001 = x .000000005 = 1/x", "0.", " E"},   // 1 / 5e-39 overflows
  };
  ExpectCases(std::begin(cases), std::end(cases));
  SetUp();
  PressKeys(".0000000001 SQR x .0000000001 = x .000000005 = 1/x");
  EXPECT_FALSE(Registers().Accumulator.IsZero());  // the tiny X stays: the quotient overflowed
}

TEST_F(EngineTest, UnaryKeysTakeATypedOperandOrWorkOnTheAccumulator) {
  const KeyCase cases[] = {
      {"3 + 4 SQRT", "2.", "  "},  // 4 replaces X and the addition is dropped
      {"3 + 4 SQRT + 1 =", "3.", "  "},
      {"3 + SQRT", "1.7320508076", "  "},
      {"3 + SQRT 1 =", "2.7320508076", "  "},  // the addition stayed pending
      {"4 1/x", "0.25", "  "},
      {"2 + 8 1/x", "0.125", "  "},
      {"9 SQR", "81.", "  "},
      {"0 - 3 = SQR", "9.", "  "},
  };
  ExpectCases(std::begin(cases), std::end(cases));
}

TEST_F(EngineTest, PercentDependsOnThePendingOperation) {
  const KeyCase cases[] = {
      {"200 x 10 %", "20.", "  "},
      {"50 / 200 %", "25.", "  "},
      {"50 + 10 %", "50.", "  "},
      {"50 + 10 % =", "50.", "  "},  // the addition was cancelled
      {"50 - 10 % =", "50.", "  "},
      {"50 + %", "50.", "  "},
      {"50 + % 10 =", "60.", "  "},  // with no second operand the operation stays pending
      {"200 x 10 % + 1 =", "21.", "  "},
  };
  ExpectCases(std::begin(cases), std::end(cases));
}

TEST_F(EngineTest, ClearEntryDropsTheOperandOrClearsTheAccumulator) {
  const KeyCase cases[] = {
      {"5 + 3 CE", "0.", "  "},
      {"5 + 3 CE + 1 =", "6.", "  "},  // X kept, the addition dropped
      {"5 CE + 1 =", "1.", "  "},
      {"5 + CE 1 =", "1.", "  "},
      {"5 / 0 = CE", "5.", " E"},
      {"5 / 0 = C", "0.", "  "},
  };
  ExpectCases(std::begin(cases), std::end(cases));
}

TEST_F(EngineTest, MemoryKeys) {
  const KeyCase cases[] = {
      {"5 M+", "5.", " M"},
      {"5 M+ 5 M-", "5.", "  "},
      {"0 - 5 = M+ 5 M+", "5.", " M"},     // M = 5 - 5 = 0 but M+ keeps the flag
      {"5 M+ 0 - 5 = M+ MR", "0.", " M"},  // M = 5 and X = -5
      {"0 M+", "0.", "  "},
      {"5 M- MR", "-5.", " M"},
      {"5 M+ MC", "5.", "  "},
      {"5 M+ MC MR", "0.", "  "},
      {"7 M+ C", "0.", " M"},
      {"7 M+ C 2 + 3 MR", "7.", " M"},
      {"7 M+ C 2 + 3 MR =", "7.", " M"},  // MR dropped the addition
      {"2 + 3 MR", "0.", "  "},
      {"2 M+ 3 M+ 4 M+ MR", "9.", " M"},
      {"2 + 3 M+ MR", "5.", " M"},  // M+ evaluates a typed second operand first
      {"2 + M+ MR", "2.", " M"},
      {"7 M+ 5 / 0 = MC C MR", "7.", " M"},  // MC is dead in the error state
  };
  ExpectCases(std::begin(cases), std::end(cases));
}

TEST_F(EngineTest, MemoryClearWithTheFlagOffWritesNothing) {
  PressKeys("5 MC");
  EXPECT_EQ(g_fields.indicator_writes, 0);
  EXPECT_EQ(Registers().MemoryFlag, 0);
}

// The evaluation that M+ runs first fails: the memory still takes X and the
// flag still changes, but " E" stays up until C.
TEST_F(EngineTest, MemoryKeysAfterAFailedEvaluationKeepTheErrorIndicator) {
  PressKeys("99999999999 x 99999999999 x 99999999999 x");
  const std::string shown = ShownNumber();
  PressKeys("99999999999 M+");
  EXPECT_EQ(g_fields.indicator, " E");
  EXPECT_EQ(Registers().MemoryFlag, 1);
  PressKeys("7 + MR SQRT M- MC 1/x SQR % =");
  EXPECT_EQ(g_fields.indicator, " E");
  EXPECT_EQ(ShownNumber(), shown);
  PressKeys("C");
  EXPECT_EQ(g_fields.indicator, " M");
  PressKeys("MR");
  EXPECT_EQ(ShownNumber(), shown);

  SetUp();
  PressKeys("99999999999 x 99999999999 x 99999999999 M+ x 99999999999 M-");
  EXPECT_EQ(g_fields.indicator, " E");
  EXPECT_EQ(Registers().MemoryFlag, 0);
  EXPECT_TRUE(Registers().Memory.IsZero());
  PressKeys("C");
  EXPECT_EQ(g_fields.indicator, "  ");
}

TEST_F(EngineTest, EntryEditing) {
  const struct {
    const char* keys;
    const char* entry;
    const char* shown;
  } cases[] = {
      {"5 BS", "0", "0."},
      {"5 BS BS BS", "0", "0."},
      {"5 BS BS 7", "07", "7."},
      {"12 BS", "1", "1."},
      {"BS", "", "0."},
      {".", ".", "0."},
      {". . 5", ".5", "0.5"},
      {"1 . 5 0", "1.50", "1.5"},
      {"1 . 5 . 0", "1.50", "1.5"},
      {"1 . BS . 2", "1.2", "1.2"},
      {"1 . 2 BS BS . 3", "1.3", "1.3"},
      {"12345678901", "12345678901", "12345678901."},
      {"12345678901 2", "12345678901", "12345678901."},
      {"12345678901 .", "12345678901", "12345678901."},
      {"1234567890 . 1", "1234567890.", "1234567890."},
      {"12345678901 BS 5", "12345678905", "12345678905."},
      {"12345678901 BS . 5", "1234567890.", "1234567890."},
      {"0.0000000001", "0.000000000", "0."},
      {"5 + 3", "3", "3."},
      {"5 + 3 =", "", "8."},
      {"5 M+", "", "5."},
  };
  for (const auto& c : cases) {
    SetUp();
    PressKeys(c.keys);
    EXPECT_EQ(Registers().Entry.View(), c.entry) << c.keys;
    EXPECT_EQ(ShownNumber(), c.shown) << c.keys;
    EXPECT_EQ(Registers().EntryFull, Registers().Entry.size() == kEntryLimit ? 1 : 0) << c.keys;
  }
}

// In the error state every key but C leaves the screen alone, whatever it
// does to the entry; C then works as ever.
TEST_F(EngineTest, ErrorStateKeepsTheScreenUntilClear) {
  for (const char* fault : {"5 / 0 =", "5 / =", "0 1/x", "100000000 SQR"}) {
    SetUp();
    PressKeys(fault);
    const FakeFields before = g_fields;
    for (int round = 0; round < 3; ++round)
      for (int code = 0; code <= 255; ++code)
        if (code != 1) PressKey(static_cast<std::uint8_t>(code));
    EXPECT_EQ(g_fields.display_writes, before.display_writes) << fault;
    EXPECT_EQ(g_fields.indicator_writes, before.indicator_writes) << fault;
    EXPECT_EQ(g_fields.display, before.display) << fault;
    EXPECT_TRUE(Registers().Operand.IsZero()) << fault;
    PressKeys("C 12 + 3 =");
    EXPECT_EQ(ShownNumber(), "15.") << fault;
    EXPECT_EQ(g_fields.indicator, "  ") << fault;
  }
}

// Digits go on being appended in the error state without any conversion;
// the entry's capacity drops everything beyond 255 characters.
TEST_F(EngineTest, ErrorStateEntryStopsAtItsCapacity) {
  PressKeys("5 / 0 =");
  for (int i = 0; i < 300; ++i) PressKeys("7");
  EXPECT_EQ(Registers().Entry.size(), 255u);
  EXPECT_EQ(Registers().EntryFull, 0);
  PressKeys(".");  // no room: the point is dropped and not counted as typed
  EXPECT_EQ(Registers().Entry.size(), 255u);
  EXPECT_EQ(Registers().PointFlag, 0);
  PressKeys("BS .");
  EXPECT_EQ(Registers().Entry.size(), 255u);
  EXPECT_EQ(Registers().Entry.At(255), '.');
  EXPECT_EQ(Registers().PointFlag, 1);
  PressKeys("C");
  EXPECT_TRUE(Registers().Entry.empty());
  EXPECT_EQ(ShownNumber(), "0.");
}

TEST_F(EngineTest, AClickOnNoKeyShowsTheOpenEntryAgainAndChangesNothing) {
  for (int code : {0, 4, 29, 132, 255}) {
    SetUp();
    PressKeys("5 + 3");
    const CalculatorRegisters before = Registers();
    const int writes = g_fields.display_writes;
    PressKey(static_cast<std::uint8_t>(code));
    EXPECT_EQ(g_fields.display_writes, writes + 1) << code;
    EXPECT_EQ(ShownNumber(), "3.") << code;
    EXPECT_EQ(Registers().Entry, before.Entry) << code;
    EXPECT_EQ(Registers().Accumulator, before.Accumulator) << code;
    EXPECT_EQ(Registers().Operand, before.Operand) << code;
    EXPECT_EQ(Registers().PendingOp, before.PendingOp) << code;
  }
  SetUp();
  PressKeys("5 + 3 =");
  const int writes = g_fields.display_writes;
  PressKey(0);
  EXPECT_EQ(g_fields.display_writes, writes);  // an empty entry is not shown again
}

TEST_F(EngineTest, ClearKeepsMemoryAndShowsItsIndicator) {
  PressKeys("9 M+ 2 + 3 C");
  EXPECT_EQ(ShownNumber(), "0.");
  EXPECT_EQ(g_fields.indicator, " M");
  EXPECT_EQ(Registers().PendingOp, kOpNone);
  PressKeys("MR");
  EXPECT_EQ(ShownNumber(), "9.");
}

TEST_F(EngineTest, ResetClearsMemoryTooButNotTheIndicator) {
  PressKeys("9 M+ 2 + 3 .");
  ResetCalculator();
  EXPECT_EQ(ShownNumber(), "0.");
  EXPECT_EQ(g_fields.indicator, " M");
  const CalculatorRegisters& r = Registers();
  EXPECT_TRUE(r.Memory.IsZero() && r.Accumulator.IsZero() && r.Operand.IsZero());
  EXPECT_EQ(r.MemoryFlag + r.ErrorFlag + r.PointFlag + r.EntryFull + r.PendingOp, 0);
  EXPECT_TRUE(r.Entry.empty());
  PressKeys("MR");
  EXPECT_EQ(ShownNumber(), "0.");
}

}  // namespace
}  // namespace tabulon
