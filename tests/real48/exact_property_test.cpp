// Random operands (fixed seeds) against the exact reference: every result is
// the nearest six-byte real to the exact result, comparison follows the
// exact order, and the square root's rounding interval brackets its operand.
#include <algorithm>

#include <gtest/gtest.h>

#include "real48/real48.h"
#include "tests/real48/exact_reference.h"

namespace tabulon {
namespace {

using exact::Hex;
using exact::IsNearest;
using exact::Of;

enum class Second {
  kAnywhere,  // exponent anywhere in the range
  kClose,     // exponent within 3 of the first: cancellation and carries
  kHalfUnit,  // about half a unit of the first, with a sparse tail far below
};

struct OperandRange {
  int lo, hi;  // exponent bytes of the first operand (and of a second one anywhere)
  Second second;
};

constexpr OperandRange kRanges[] = {
    {1, 255, Second::kAnywhere},    // everything, overflow and underflow included
    {100, 160, Second::kAnywhere},  // everyday magnitudes
    {120, 140, Second::kClose},
    {1, 20, Second::kClose},     // at the bottom of the range
    {235, 255, Second::kClose},  // at the top of the range
    {60, 200, Second::kHalfUnit},
};

std::pair<Real48, Real48> RandomPair(std::mt19937_64& rng, const OperandRange& range) {
  Real48 a = exact::RandomReal(rng, range.lo, range.hi);
  switch (range.second) {
    case Second::kAnywhere: return {a, exact::RandomReal(rng, range.lo, range.hi)};
    case Second::kClose: {
      int e = std::clamp(a.bytes[0] + int(rng() % 7) - 3, 1, 255);
      return {a, exact::RandomReal(rng, e, e)};
    }
    case Second::kHalfUnit: break;
  }
  std::uint64_t tail = rng() % (std::uint64_t(1) << (rng() % 20));
  bool neg = rng() % 2 != 0;
  return {a, exact::Make(neg, exact::kHidden + tail, a.bytes[0] - 40 - int(rng() % 2))};
}

TEST(Real48Exact, ArithmeticGivesTheNearestReal) {
  std::mt19937_64 rng(48);
  for (const OperandRange& range : kRanges) {
    for (int i = 0; i < 3000; ++i) {
      auto [a, b] = RandomPair(rng, range);
      exact::Q x = Of(a), y = Of(b);
      EXPECT_TRUE(IsNearest(exact::Add(x, y), RealAdd(a, b))) << Hex(a) << " + " << Hex(b);
      EXPECT_TRUE(IsNearest(exact::Add(x, exact::Neg(y)), RealSub(a, b))) << Hex(a) << " - " << Hex(b);
      EXPECT_TRUE(IsNearest(exact::Mul(x, y), RealMul(a, b))) << Hex(a) << " * " << Hex(b);
      EXPECT_TRUE(IsNearest(exact::Div(x, y), RealDiv(a, b))) << Hex(a) << " / " << Hex(b);
    }
  }
}

// The sums and products that end next to a limit of the range, and the
// differences that cancel the leading bits, take other paths than the rest:
// exponent bytes at both ends, every small exponent difference and the
// shifts where the smaller operand leaves the kept bits entirely.
TEST(Real48Exact, EdgesOfTheRangeAndOfCancellation) {
  std::mt19937_64 rng(61);
  for (int e : {1, 2, 3, 4, 127, 128, 129, 252, 253, 254, 255}) {
    for (int d : {0, 1, 2, 3, 39, 40, 41, 62, 63, 64, 200}) {
      if (e - d < 1) continue;
      for (int i = 0; i < 40; ++i) {
        Real48 a = exact::RandomReal(rng, e, e);
        Real48 b = exact::RandomReal(rng, e - d, e - d);
        if (i % 4 == 0) {  // a's fraction but for its last bits and with the other sign: it cancels most
          std::copy(a.bytes + 1, a.bytes + 6, b.bytes + 1);
          b.bytes[1] ^= static_cast<std::uint8_t>(rng() % 4);
          b.bytes[5] ^= 0x80;
        }
        exact::Q x = Of(a), y = Of(b);
        EXPECT_TRUE(IsNearest(exact::Add(x, y), RealAdd(a, b))) << Hex(a) << " + " << Hex(b);
        EXPECT_TRUE(IsNearest(exact::Add(y, exact::Neg(x)), RealSub(b, a))) << Hex(b) << " - " << Hex(a);
        EXPECT_TRUE(IsNearest(exact::Mul(x, y), RealMul(a, b))) << Hex(a) << " * " << Hex(b);
      }
    }
  }
}

TEST(Real48Exact, CompareFollowsTheExactOrder) {
  std::mt19937_64 rng(1729);
  for (const OperandRange& range : kRanges) {
    for (int i = 0; i < 2000; ++i) {
      auto [a, b] = RandomPair(rng, range);
      if (i % 5 == 0) b = a;
      if (i % 7 == 0) b.bytes[0] = 0;  // a zero with whatever bytes
      int expected = exact::Cmp(Of(a), Of(b));
      EXPECT_EQ(int(RealCompare(a, b)), expected) << Hex(a) << " vs " << Hex(b);
    }
  }
}

TEST(Real48Exact, SquareRootIsTheNearestReal) {
  std::mt19937_64 rng(3);
  for (int i = 0; i < 20000; ++i) {
    Real48 a = exact::RandomPositiveReal(rng);
    RealResult r = RealSqrt(a);
    ASSERT_TRUE(r.ok() && !r.value.IsZero() && !r.value.IsNegative()) << Hex(a);
    // r is nearest exactly when its rounding interval [lo, hi) holds sqrt(a),
    // that is when lo^2 <= a < hi^2.
    std::uint64_t m = exact::SignificandOf(r.value);
    int k = r.value.bytes[0] - 168;
    exact::Q lo = exact::Low(m, k), hi = exact::High(m, k);
    EXPECT_LE(exact::Cmp(exact::Mul(lo, lo), Of(a)), 0) << Hex(a);
    EXPECT_LT(exact::Cmp(Of(a), exact::Mul(hi, hi)), 0) << Hex(a);
  }
}

}  // namespace
}  // namespace tabulon
