// Text conversions of random reals and numerals (fixed seeds) against the
// exact reference: a real's full decimal expansion reads back as the same
// real, any numeral reads as the nearest real, and the fixed-point text is
// the one that the real's exact expansion gives, step by step.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "real48/real48.h"
#include "tests/real48/exact_reference.h"

namespace tabulon {
namespace {

using exact::Hex;

// The exact decimal expansion of |a|: integer digits and fraction digits.
struct Expansion {
  std::string integer, fraction;
};

Expansion ExactExpansion(const Real48& a) {
  if (a.IsZero()) return {"0", ""};
  std::uint64_t m = exact::SignificandOf(a);
  int k = a.bytes[0] - 168;
  if (k >= 0) return {exact::Decimal(exact::Shl(exact::Nat::Of(m), k)), ""};
  // m / 2^-k = m x 5^-k / 10^-k
  std::string d = exact::Decimal(exact::Mul(exact::Nat::Of(m), exact::Pow(5, -k)));
  std::size_t places = static_cast<std::size_t>(-k);
  if (d.size() <= places) d.insert(0, places - d.size() + 1, '0');
  return {d.substr(0, d.size() - places), d.substr(d.size() - places)};
}

// The fixed-point text worked out on the digit string, as the steps say.
std::string ReferenceFixedText(const Real48& a, int decimals) {
  Expansion x = ExactExpansion(a);
  std::string all = x.integer + x.fraction;
  std::size_t nz = all.find_first_not_of('0');
  std::string digits(12, '0');
  int e = 0;
  if (nz != std::string::npos) {
    e = int(x.integer.size()) - 1 - int(nz);
    std::string sig = all.substr(nz) + std::string(12, '0');
    digits = sig.substr(0, 12);
  }
  int k = std::min(decimals + e + 1, 11);
  if (k < 0) {
    digits.assign(12, '0');
  } else {
    bool up = digits[std::size_t(k)] >= '5';
    std::fill(digits.begin() + k, digits.end(), '0');
    for (int i = k - 1; up && i >= 0; --i) {
      up = digits[std::size_t(i)] == '9';
      digits[std::size_t(i)] = up ? '0' : char(digits[std::size_t(i)] + 1);
    }
    if (up) {
      digits = "1" + std::string(11, '0');
      ++e;
    }
  }
  std::string padded = digits + std::string(64, '0');
  std::string out = a.IsNegative() ? "-" : "";
  if (e >= 0) {
    out += padded.substr(0, std::size_t(e) + 1) + ".";
    out += padded.substr(std::size_t(e) + 1, std::size_t(decimals));
  } else {
    std::size_t zeros = std::min(-e - 1, decimals);
    out += "0." + std::string(zeros, '0') + padded.substr(0, decimals - zeros);
  }
  if (decimals == 0) out.pop_back();  // no point without decimals
  return out;
}

TEST(Real48TextExact, FixedTextFollowsTheExactExpansion) {
  std::mt19937_64 rng(12);
  for (int i = 0; i < 6000; ++i) {
    // Mostly magnitudes the display meets, some anywhere in the range.
    Real48 a = i % 3 == 0 ? exact::RandomReal(rng, 1, 255) : exact::RandomReal(rng, 85, 175);
    int decimals = int(rng() % 12);
    EXPECT_EQ(RealToFixedText(a, decimals).Str(), ReferenceFixedText(a, decimals))
        << Hex(a) << " " << decimals;
  }
  // Every power of two and the largest real below each, where the decimal
  // exponent of the leading digit is easiest to get wrong.
  for (int e = 1; e <= 255; ++e) {
    for (std::uint64_t m : {exact::kHidden, 2 * exact::kHidden - 1}) {
      Real48 a = exact::Make(false, m, e);
      EXPECT_EQ(RealToFixedText(a, 11).Str(), ReferenceFixedText(a, 11)) << Hex(a);
    }
  }
}

TEST(Real48TextExact, ExactExpansionReadsBackAsTheSameReal) {
  std::mt19937_64 rng(99);
  for (int i = 0; i < 3000; ++i) {
    Real48 a = exact::RandomPositiveReal(rng);
    Expansion x = ExactExpansion(a);
    std::string text = x.integer + (x.fraction.empty() ? "" : "." + x.fraction);
    RealTextValue r = RealFromText(std::string_view(text));
    EXPECT_EQ(r.position, 0) << text;
    EXPECT_EQ(Hex(r.value), Hex(a)) << text;
  }
}

// A random numeral: its digits, the point somewhere (or nowhere), and its exact value.
struct Numeral {
  std::string text;
  exact::Q value;
};

Numeral RandomNumeral(std::mt19937_64& rng, std::size_t max_digits) {
  std::size_t n = 1 + rng() % max_digits;
  std::string digits;
  for (std::size_t i = 0; i < n; ++i) digits += char('0' + rng() % 10);
  if (rng() % 4 == 0) digits.insert(0, rng() % 45, '0');  // leading zeros, maybe far
  std::size_t point = rng() % (digits.size() + 2);
  Numeral num;
  num.value.num = exact::FromDecimal(digits);
  if (point > digits.size()) {
    num.text = digits;
  } else {
    num.text = digits.substr(0, point) + "." + digits.substr(point);
    num.value.den = exact::Pow(10, int(digits.size() - point));
  }
  return num;
}

TEST(Real48TextExact, NumeralsReadAsTheNearestReal) {
  std::mt19937_64 rng(7);
  for (std::size_t max_digits : {10, 19, 60, 170}) {
    for (int i = 0; i < 2500; ++i) {
      Numeral num = RandomNumeral(rng, max_digits);
      RealTextValue r = RealFromText(std::string_view(num.text));
      bool overflow = exact::Cmp(num.value, exact::LargestHigh()) >= 0;
      EXPECT_EQ(r.position, overflow ? 1 : 0) << num.text;
      RealResult as_result{r.value, overflow ? RealFailure::kOverflow : RealFailure::kNone};
      EXPECT_TRUE(exact::IsNearest(num.value, as_result)) << num.text;
    }
  }
}

}  // namespace
}  // namespace tabulon
