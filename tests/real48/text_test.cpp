// Edge cases of the six-byte reals' text conversions in both directions.
#include <string>

#include <gtest/gtest.h>

#include "real48/real48.h"
#include "tests/real48/exact_reference.h"

namespace tabulon {
namespace {

using exact::Hex;
using exact::Make;

// The lowest 40-bit significand, 2^39. A significand m with exponent byte e stands for m x 2^(e -
// 168).
constexpr std::uint64_t kTop = std::uint64_t(1) << 39;
// 2^39 x 2^(1 - 168) = 2^-128.
const Real48 kSmallest = Make(false, kTop, 1);
// (2^40 - 1) x 2^87, which is 2^127 - 2^87.
const Real48 kLargest = Make(false, 2 * kTop - 1, 255);

Real48 Int(int i) { return RealFromInt(i); }
// The quotient is already rounded to 40 bits, so Ratio(2, 3) is the real nearest to 2/3. As in the
// helpers below, any failure is dropped and only the value is kept.
Real48 Ratio(int num, int den) { return RealDiv(Int(num), Int(den)).value; }
// Negates by subtracting from zero, so the rows that expect a minus sign rely on RealSub as well.
Real48 Neg(Real48 a) { return RealSub(Real48{}, a).value; }
Real48 Text(const std::string& s) { return RealFromText(s).value; }

struct FixedCase {
  Real48 value;
  int decimals;
  const char* text;
};

TEST(Real48FixedText, Table) {
  // At most eleven digits survive, and fewer when the decimals end sooner. 123456789012.5 loses
  // its twelfth digit, 2, and shows ...010; 0.00000000006 at 10 decimals keeps none, but its first
  // digit, 6, rounds up into the last place.
  const FixedCase cases[] = {
      {Ratio(100, 3), 10, "33.3333333330"},  // eleven digits, the twelfth place '0'
      {Ratio(2, 3), 10, "0.6666666667"},
      {Text("0.99999999999"), 10, "1.0000000000"},  // the carry runs through every digit
      {Text("9.99999999995"), 10, "10.0000000000"},
      {Text("123456789012.5"), 10, "123456789010.0000000000"},
      {RealMul(Int(1 << 20), Int(1 << 19)).value, 10, "549755813890.0000000000"},  // 2^39: d12 = 8 rounds d11
      {Text("0.00000000004"), 10, "0.0000000000"},
      {Neg(Text("0.00000000004")), 10, "-0.0000000000"},  // minus even for all-zero digits
      {Text("0.00000000006"), 10, "0.0000000001"},
      {Text("0.00000000005"), 10, "0.0000000001"},
      {Text("0.000000000049"), 10, "0.0000000000"},
      {Text("0.00000000051"), 10, "0.0000000005"},
      {kLargest, 10, "170141183460000000000000000000000000000.0000000000"},
      {Neg(kLargest), 0, "-170141183460000000000000000000000000000"},
      {kSmallest, 11, "0.00000000000"},
      {Real48{}, 10, "0.0000000000"},
      {Make(true, 0x123456789A, 0), 3, "0.000"},  // a zero with junk bytes
      {Int(5), 10, "5.0000000000"},
      {Int(-2), 10, "-2.0000000000"},
      {RealAdd(Text("0.1"), Text("0.2")).value, 10, "0.3000000000"},
      {Ratio(100, 3), 0, "33"},
      {Ratio(2, 3), 0, "1"},  // k = 0: d1 >= 5 becomes the single digit 1
      {Ratio(-2, 3), 0, "-1"},
      {Ratio(2, 5), 0, "0"},
      {Ratio(-2, 5), 0, "-0"},
      {Ratio(2, 3), 11, "0.66666666667"},
      {Ratio(2, 3), 12, "0.66666666667"},  // more than 11 acts as 11
      {Ratio(2, 3), -4, "1"},              // fewer than 0 acts as 0
      {Ratio(1, 7), 3, "0.143"},
      {Ratio(1, 8), 2, "0.13"},  // half up on the exact digits: 0.125
      {Int(1000000), 1, "1000000.0"},
      {Int(99999), 0, "99999"},
  };
  for (const FixedCase& c : cases) {
    EXPECT_EQ(RealToFixedText(c.value, c.decimals).Str(), c.text) << Hex(c.value) << " " << c.decimals;
  }
}

// Position is 0 for success, otherwise the 1-based place of the offending character: "1.." gives
// 3. Text that ends before any digit gives one past its end, so "" gives 1, and overflow gives 1.
struct ParseCase {
  const char* text;
  std::uint16_t position;
  Real48 value;
};

TEST(Real48FromText, Table) {
  // Named strings, because the table keeps only their c_str() pointers and they must outlive it.
  const std::string ten39 = "1" + std::string(39, '0');
  const std::string tiny = "0." + std::string(38, '0') + "1";  // 1e-39, below 2^-128
  const ParseCase cases[] = {
      {".", 0, Real48{}},
      {"1..", 3, Real48{}},
      {"", 1, Real48{}},
      {"   ", 4, Real48{}},
      {"  x", 3, Real48{}},
      {"5.", 0, Int(5)},
      {".5", 0, Ratio(1, 2)},
      {"007", 0, Int(7)},
      {"   12", 0, Int(12)},
      {"12 ", 3, Real48{}},
      {"-1", 1, Real48{}},  // no sign accepted
      {"1e5", 2, Real48{}},  // no exponent accepted
      {"0.5.", 4, Real48{}},
      {"1", 0, kRealOne},
      {"8", 0, kRealEight},
      {"100", 0, kRealHundred},
      {"100000000", 0, kRealHundredMillion},
      {"100000000.000", 0, kRealHundredMillion},
      {ten39.c_str(), 1, Real48{}},   // beyond the largest: no number
      {tiny.c_str(), 0, Real48{}},    // underflow gives zero
      {"170141183460314489226776631181521715200", 0, kLargest},
      {"170141183460391860479231967448702910463", 0, kLargest},
      {"170141183460391860479231967448702910464", 1, Real48{}},  // the midpoint above: overflow
      {"00000000000000000000000000000000000000000000000.25", 0, Ratio(1, 4)},
  };
  for (const ParseCase& c : cases) {
    RealTextValue r = RealFromText(std::string_view(c.text));
    EXPECT_EQ(r.position, c.position) << "'" << c.text << "'";
    // Comparing all six bytes means a failed text must give an all-zero value, not just a zero
    // exponent byte.
    EXPECT_EQ(Hex(r.value), Hex(c.value)) << "'" << c.text << "'";
  }
}

// Half-way numerals go away from zero, in the short path and the long one.
TEST(Real48FromText, HalfWayAndFarDigitsDecide) {
  // Built as a product because 2^40 does not fit an int. From here up to 2^41 neighbouring reals
  // lie 2 apart, so odd integers are exact half-way cases.
  const Real48 two40 = RealMul(Int(1 << 20), Int(1 << 20)).value;
  const Real48 plus2 = RealAdd(two40, Int(2)).value;
  const Real48 plus4 = RealAdd(two40, Int(4)).value;
  // Rounding to even would give 2^40 here, whose significand 2^39 is even.
  EXPECT_EQ(Hex(Text("1099511627777")), Hex(plus2));  // 2^40 + 1
  EXPECT_EQ(Hex(Text("1099511627779")), Hex(plus4));  // 2^40 + 3: away, not to even
  EXPECT_EQ(Hex(Text("1099511627778.99999999999999999999")), Hex(plus2));
  const std::string mid = "1.0000000000009094947017729282379150390625";  // 1 + 2^-40
  // The next real after 1, which is 1 + 2^-39; mid lies exactly between the two.
  const Real48 one_up = Make(false, kTop + 1, 129);
  EXPECT_EQ(Hex(Text(mid)), Hex(one_up));
  // The final 1 lies far beyond the half-way digits and must not upset the result.
  EXPECT_EQ(Hex(Text(mid + std::string(200, '0') + "1")), Hex(one_up));
  // Below mid by only 10^-240. Rounding the tail early would carry back into mid and wrongly give
  // one_up.
  const std::string below = "1.0000000000009094947017729282379150390624" + std::string(200, '9');
  EXPECT_EQ(Hex(Text(below)), Hex(kRealOne));
}

TEST(Real48FromText, SmallestBoundary) {
  const std::string low =  // (2^41 - 1) x 2^-169: rounds up to 2^-128
      "0.0000000000000000000000000000000000000029387358770543823875667952452325439263130881"
      "509908112053318267413470621798907377328084126848206647508732203277759253978729248046875";
  EXPECT_EQ(Hex(Text(low)), Hex(kSmallest));
  // One unit less in the 169th decimal place falls under the boundary and gives zero.
  std::string below = low;
  below.back() = '4';
  EXPECT_EQ(Hex(Text(below)), Hex(Real48{}));
  // Underflow counts as success, unlike overflow.
  EXPECT_EQ(RealFromText(below).position, 0);
}

TEST(Real48FromText, FullLengthTexts) {
  // Each of the three long texts is exactly 255 characters, so the last one's bad character sits
  // at position 255.
  PString digits(std::string(255, '9'));
  EXPECT_EQ(RealFromText(digits).position, 1);
  PString zeros(std::string("0.") + std::string(253, '0'));
  EXPECT_EQ(RealFromText(zeros).position, 0);
  PString tail(std::string("0.") + std::string(252, '0') + "x");
  EXPECT_EQ(RealFromText(tail).position, 255);
  EXPECT_EQ(Hex(RealFromText(PString("2.5")).value), Hex(Ratio(5, 2)));
}

}  // namespace
}  // namespace tabulon
