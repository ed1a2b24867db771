// Edge cases of the six-byte reals' arithmetic, comparison and integer
// conversion, checked against hand-built encodings.
#include <climits>

#include <gtest/gtest.h>

#include "real48/real48.h"
#include "tests/real48/exact_reference.h"
#include "tests/support/cases.h"

namespace tabulon {
namespace {

using exact::Hex;
using exact::Make;

// Checks the six-byte reals at the points where rounding, range limits, zeros and signs change the
// outcome. Operands and expected results are built either bit by bit with Make or from integers
// through the library itself, and most results are compared as hex text, so that every byte
// counts. A real with significand m and exponent byte e is worth m x 2^(e - 168), which is how the
// exponents in the tables are derived. Tables drive the larger tests, each row giving operands and
// the outcome wanted.
constexpr std::uint64_t kTop = std::uint64_t(1) << 39;  // significand of a power of two
constexpr std::uint64_t kFull = 2 * kTop - 1;            // all 40 bits set
// 2^39 x 2^(129 - 168) = 1, so a power of two 2^n has exponent byte 129 + n.
const Real48 kOne = Make(false, kTop, 129);
// Exponent byte 1 is the lowest that is not zero, which gives 2^-128.
const Real48 kSmallest = Make(false, kTop, 1);
// (2^40 - 1) x 2^87, one unit of 2^87 short of 2^127.
const Real48 kLargest = Make(false, kFull, 255);
// Exponent byte 0 alone makes a zero, so the sign and fraction set here must have no effect on any
// result.
const Real48 kJunkZero = Make(true, 0x123456789A, 0);  // exponent byte 0, other bytes set

Real48 Int(int i) { return RealFromInt(i); }
// The quotient is rounded like any other, and a failure is dropped, so den must not be 0.
Real48 Ratio(int num, int den) { return RealDiv(Int(num), Int(den)).value; }
// Subtracting from zero instead of flipping the sign bit keeps a zero operand a plain zero.
Real48 Neg(Real48 a) { return RealSub(Real48{}, a).value; }

TEST(Real48Constants, MatchTheirEncodings) {
  EXPECT_EQ(Hex(Int(1)), Hex(kRealOne));
  EXPECT_EQ(Hex(Int(8)), Hex(kRealEight));
  EXPECT_EQ(Hex(Int(100)), Hex(kRealHundred));
  EXPECT_EQ(Hex(Int(100000000)), Hex(kRealHundredMillion));
  EXPECT_EQ(Hex(kOne), Hex(kRealOne));
}

struct BinaryCase {
  const char* what;
  RealResult (*op)(Real48, Real48);
  Real48 a, b;
  // Rows that fail expect an all-zero value along with the failure code.
  RealFailure failure;
  Real48 expected;
};

TEST(Real48Arithmetic, RoundsAndFailsAtTheEdges) {
  // 10^10 fits in 40 bits and is exact. 10^20 does not and is rounded, which is harmless because
  // its rows need just its size: 10^40 is above 2^127 and 10^-40 is well below 2^-128.
  const Real48 ten10 = RealMul(Int(100000), Int(100000)).value;
  const Real48 ten20 = RealMul(ten10, ten10).value;
  const Real48 tenth20 = RealDiv(kOne, ten20).value;
  // The half-way rows follow from the unit, 2^(e - 168). At 1 it is 2^-39, so exponent byte 89,
  // worth 2^-40, is exactly half of it. At the largest real it is 2^87, so byte 215 (2^86) is half
  // a unit and overflows, while 214 (2^85) is a quarter and is rounded away. Just below 1 the unit
  // halves to 2^-40, which makes 2^-41 the tie there.
  const BinaryCase cases[] = {
      // A borrow from a bit far below the kept ones decides the rounding.
      {"1 - (2^-41 + 2^-80)", RealSub, kOne, Make(false, kTop + 1, 88), RealFailure::kNone,
       Make(false, kFull, 128)},
      {"1 - 2^-41 (half-way, away from zero)", RealSub, kOne, Make(false, kTop, 88),
       RealFailure::kNone, kOne},
      {"1 + 2^-40 (half-way, away from zero)", RealAdd, kOne, Make(false, kTop, 89),
       RealFailure::kNone, Make(false, kTop + 1, 129)},
      {"-1 - 2^-40 (half-way, away from zero)", RealAdd, Neg(kOne), Make(true, kTop, 89),
       RealFailure::kNone, Make(true, kTop + 1, 129)},
      {"1 + 2^-200 (far below)", RealAdd, kOne, Make(false, kTop, 1), RealFailure::kNone, kOne},
      {"(2 - 2^-39) + 2^-39 carries into the exponent", RealAdd, Make(false, kFull, 129),
       Make(false, kTop, 90), RealFailure::kNone, Make(false, kTop, 130)},
      {"x - x is the plain zero", RealSub, Ratio(1, 3), Ratio(1, 3), RealFailure::kNone, Real48{}},
      {"largest + half its unit overflows", RealAdd, kLargest, Make(false, kTop, 215),
       RealFailure::kOverflow, Real48{}},
      {"largest + quarter unit stays", RealAdd, kLargest, Make(false, kTop, 214),
       RealFailure::kNone, kLargest},
      {"largest x (1 + 2^-39)", RealMul, kLargest, Make(false, kTop + 1, 129),
       RealFailure::kOverflow, Real48{}},
      {"1e20 x 1e20", RealMul, ten20, ten20, RealFailure::kOverflow, Real48{}},
      {"1e-20 x 1e-20", RealMul, tenth20, tenth20, RealFailure::kNone, Real48{}},
      {"-1e-20 x 1e-20 has no sign", RealMul, Neg(tenth20), tenth20, RealFailure::kNone, Real48{}},
      // Products just below 2^-128: rounding comes first, the range test after.
      {"rounds up to the smallest", RealMul, Make(false, 776946437757, 64),
       Make(false, 777998173918, 65), RealFailure::kNone, kSmallest},
      {"rounds to below the smallest", RealMul, Make(false, 776946437740, 64),
       Make(false, 777998173935, 65), RealFailure::kNone, Real48{}},
      {"smallest x (1 - 2^-40)", RealMul, kSmallest, Make(false, kFull, 128), RealFailure::kNone,
       Real48{}},
      {"smallest / 2", RealDiv, kSmallest, Int(2), RealFailure::kNone, Real48{}},
      {"smallest / smallest", RealDiv, kSmallest, kSmallest, RealFailure::kNone, kOne},
      {"largest / smallest", RealDiv, kLargest, kSmallest, RealFailure::kOverflow, Real48{}},
      {"1 / 0", RealDiv, kOne, Real48{}, RealFailure::kDivisionByZero, Real48{}},
      {"0 / 0 (the divisor is tested first)", RealDiv, Real48{}, kJunkZero,
       RealFailure::kDivisionByZero, Real48{}},
      {"0 / 3", RealDiv, kJunkZero, Int(3), RealFailure::kNone, Real48{}},
      {"a + 0 = a", RealAdd, Ratio(2, 3), kJunkZero, RealFailure::kNone, Ratio(2, 3)},
      {"0 + b = b", RealAdd, kJunkZero, Ratio(-2, 3), RealFailure::kNone, Ratio(-2, 3)},
      {"0 - b = -b", RealSub, kJunkZero, Ratio(2, 3), RealFailure::kNone, Ratio(-2, 3)},
      {"0 + 0 is the plain zero", RealAdd, kJunkZero, kJunkZero, RealFailure::kNone, Real48{}},
      {"0 - 0 is the plain zero", RealSub, kJunkZero, kJunkZero, RealFailure::kNone, Real48{}},
      {"a x 0", RealMul, kLargest, kJunkZero, RealFailure::kNone, Real48{}},
      {"-6 / 4", RealDiv, Int(-6), Int(4), RealFailure::kNone, Make(true, 3 * kTop / 2, 129)},
      {"12345 x -6789", RealMul, Int(12345), Int(-6789), RealFailure::kNone, Int(-83810205)},
  };
  support::ForEachCase(cases, [&](const auto& c) {
    RealResult r = c.op(c.a, c.b);
    EXPECT_EQ(int(r.failure), int(c.failure));
    // Comparing bytes, not values, also catches a zero that kept a sign or fraction bits.
    EXPECT_EQ(Hex(r.value), Hex(c.expected));
  });
}

TEST(Real48Arithmetic, SquareIsTheProduct) {
  // The largest real is included because its square overflows, so the failure codes are compared
  // on a failing case too.
  for (Real48 a : {Ratio(1, 3), Int(-7), kLargest, Ratio(22, 7)}) {
    RealResult sq = RealSqr(a);
    RealResult mul = RealMul(a, a);
    EXPECT_EQ(Hex(sq.value), Hex(mul.value));
    EXPECT_EQ(int(sq.failure), int(mul.failure));
  }
  EXPECT_EQ(Hex(RealSqr(Int(-12)).value), Hex(Int(144)));
}

TEST(Real48Sqrt, EdgeCases) {
  EXPECT_TRUE(exact::AllZero(RealSqrt(kJunkZero).value));
  // The operand has its sign bit set, so this holds only if zero is recognised before the sign is
  // looked at.
  EXPECT_TRUE(RealSqrt(kJunkZero).ok());
  EXPECT_EQ(int(RealSqrt(Int(-1)).failure), int(RealFailure::kInvalidOperation));
  EXPECT_EQ(Hex(RealSqrt(Int(4)).value), Hex(Int(2)));
  EXPECT_EQ(Hex(RealSqrt(Int(1 << 30)).value), Hex(Int(1 << 15)));
  EXPECT_EQ(Hex(RealSqrt(Ratio(9, 16)).value), Hex(Ratio(3, 4)));
  // The root of 2^-128 is 2^-64, and 129 - 64 = 65.
  EXPECT_EQ(Hex(RealSqrt(kSmallest).value), Hex(Make(false, kTop, 65)));
}

// The correctly rounded root of 3 lies below sqrt(3), so squaring it and
// taking 3 away leaves a tiny negative number, shown as '-0.' (a root one
// unit high, where a Newton iteration can end, would leave a positive one).
TEST(Real48Sqrt, RootOfThreeSquaredIsBelowThree) {
  Real48 root = RealSqrt(Int(3)).value;
  RealResult diff = RealSub(RealSqr(root).value, Int(3));
  ASSERT_TRUE(diff.ok());
  EXPECT_EQ(RealCompare(diff.value, Real48{}), RealOrder::kLess);
  // An exponent byte below 99 means a magnitude under 2^-30, so the difference is rounding error
  // and not a wrong root.
  EXPECT_LT(diff.value.bytes[0], 129 - 30);
  // The difference is a few 10^-12 at most, so ten decimals show zeros, yet the minus sign must
  // survive.
  EXPECT_EQ(RealToFixedText(diff.value, 10).Str(), "-0.0000000000");
}

TEST(Real48Compare, OrdersBySignThenMagnitude) {
  struct Case {
    Real48 a, b;
    RealOrder order;
  };
  // Pairs such as kFull at 129 against kTop at 130 set a larger fraction against a larger
  // exponent: the exponent must win, and with both signs negative the order turns round.
  const Case cases[] = {
      {Real48{}, kJunkZero, RealOrder::kEqual},
      {Make(true, kTop, 0), Real48{}, RealOrder::kEqual},
      {Real48{}, kSmallest, RealOrder::kLess},
      {Real48{}, Neg(kSmallest), RealOrder::kGreater},
      {Neg(kLargest), kSmallest, RealOrder::kLess},
      {Int(2), Int(3), RealOrder::kLess},
      {Int(-2), Int(-3), RealOrder::kGreater},
      {Make(false, kFull, 129), Make(false, kTop, 130), RealOrder::kLess},
      {Make(true, kFull, 129), Make(true, kTop, 130), RealOrder::kGreater},
      {Make(false, kTop + 1, 129), kOne, RealOrder::kGreater},
      {Ratio(1, 3), Ratio(1, 3), RealOrder::kEqual},
      {Ratio(-1, 3), Ratio(-1, 3), RealOrder::kEqual},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RealCompare(c.a, c.b), c.order) << Hex(c.a) << " vs " << Hex(c.b);
  }
}

TEST(Real48Integers, FromIntIsExact) {
  // 16777217 is 2^24 + 1, one bit too long for a 24-bit significand; any 32-bit magnitude fits in
  // 40 bits, so no value here may be rounded.
  for (std::int32_t i : {0, 1, -1, 7, -8, 1000000007, INT_MAX, INT_MIN, INT_MIN + 1, 16777217}) {
    Real48 r = RealFromInt(i);
    // Widened first, because -INT_MIN does not fit in 32 bits.
    std::int64_t v = i;
    EXPECT_EQ(exact::Cmp(exact::Of(r), exact::Dyadic(v < 0, std::uint64_t(v < 0 ? -v : v), 0)), 0)
        << i;
    EXPECT_EQ(RealTrunc(r).value, i);
    EXPECT_EQ(RealRound(r).value, i);
  }
  EXPECT_TRUE(exact::AllZero(RealFromInt(0)));
}

TEST(Real48Integers, TruncAndRound) {
  const Real48 half = Ratio(1, 2);
  // 2^31 - 1/2 takes 32 significant bits, so the sum is exact. Truncation still gives INT_MAX, but
  // rounding away from zero gives 2^31, which is out of range.
  const Real48 max_and_half = RealAdd(Int(INT_MAX), half).value;
  // The mirror case: -2^31 - 1/2 truncates to INT_MIN and rounds to one below it.
  const Real48 min_and_half = RealSub(Int(INT_MIN), half).value;
  // Built by real addition since an int cannot hold 2^31. The range is lopsided: this value fails,
  // while its negative is INT_MIN and converts.
  const Real48 two31 = RealAdd(Int(INT_MAX), kOne).value;
  struct Case {
    Real48 a;
    bool trunc_ok;
    std::int32_t trunc;
    bool round_ok;
    std::int32_t round;
  };
  // The range test applies to the converted integer and not to the operand: INT_MIN - 2/5 lies
  // below the range, yet both conversions bring it back to INT_MIN. Exponent byte 129 + 39 is
  // 2^39, where the significand has no fraction bits left.
  const Case cases[] = {
      {Ratio(17, 10), true, 1, true, 2},
      {Ratio(-17, 10), true, -1, true, -2},
      {half, true, 0, true, 1},
      {Neg(half), true, 0, true, -1},
      {Ratio(5, 2), true, 2, true, 3},
      {Ratio(-5, 2), true, -2, true, -3},
      {Ratio(49999, 100000), true, 0, true, 0},
      {kSmallest, true, 0, true, 0},
      {Neg(kSmallest), true, 0, true, 0},
      {max_and_half, true, INT_MAX, false, 0},
      {min_and_half, true, INT_MIN, false, 0},
      {RealAdd(Int(INT_MIN), Ratio(-2, 5)).value, true, INT_MIN, true, INT_MIN},
      {two31, false, 0, false, 0},
      {Neg(two31), true, INT_MIN, true, INT_MIN},
      {Make(false, kTop, 129 + 39), false, 0, false, 0},
      {kLargest, false, 0, false, 0},
  };
  for (const Case& c : cases) {
    IntResult t = RealTrunc(c.a);
    IntResult r = RealRound(c.a);
    EXPECT_EQ(t.ok(), c.trunc_ok) << Hex(c.a);
    // Checked for failing rows as well, where the value must be 0.
    EXPECT_EQ(t.value, c.trunc) << Hex(c.a);
    EXPECT_EQ(r.ok(), c.round_ok) << Hex(c.a);
    EXPECT_EQ(r.value, c.round) << Hex(c.a);
    EXPECT_EQ(int(t.failure), int(t.ok() ? RealFailure::kNone : RealFailure::kInvalidOperation));
    EXPECT_EQ(int(r.failure), int(r.ok() ? RealFailure::kNone : RealFailure::kInvalidOperation));
  }
}

}  // namespace
}  // namespace tabulon
