// An exact reference for six-byte reals, written apart from the library: a
// plain base-2^32 natural number, signed fractions of two of them, and the
// interval test "r is the nearest six-byte real to x" (half-way cases away
// from zero, rounded magnitudes below 2^-128 zero, above the largest an
// overflow). Slow and simple on purpose.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "real48/real48.h"

namespace tabulon::exact {

struct Nat {
  std::vector<std::uint32_t> w;  // little-endian, no leading zero words

  static Nat Of(std::uint64_t v) {
    Nat n;
    while (v) {
      n.w.push_back(static_cast<std::uint32_t>(v));
      v >>= 32;
    }
    return n;
  }
  bool Zero() const { return w.empty(); }
  void Trim() {
    while (!w.empty() && w.back() == 0) w.pop_back();
  }
};

inline int Cmp(const Nat& a, const Nat& b) {
  if (a.w.size() != b.w.size()) return a.w.size() < b.w.size() ? -1 : 1;
  for (std::size_t i = a.w.size(); i-- > 0;)
    if (a.w[i] != b.w[i]) return a.w[i] < b.w[i] ? -1 : 1;
  return 0;
}

inline Nat Add(const Nat& a, const Nat& b) {
  Nat r;
  std::uint64_t carry = 0;
  for (std::size_t i = 0; i < std::max(a.w.size(), b.w.size()) || carry; ++i) {
    std::uint64_t s = carry + (i < a.w.size() ? a.w[i] : 0) + (i < b.w.size() ? b.w[i] : 0);
    r.w.push_back(static_cast<std::uint32_t>(s));
    carry = s >> 32;
  }
  r.Trim();
  return r;
}

// a - b for a >= b.
inline Nat Sub(const Nat& a, const Nat& b) {
  Nat r = a;
  std::int64_t borrow = 0;
  for (std::size_t i = 0; i < r.w.size(); ++i) {
    std::int64_t d = std::int64_t(r.w[i]) - borrow - (i < b.w.size() ? b.w[i] : 0);
    borrow = d < 0;
    r.w[i] = static_cast<std::uint32_t>(d + (borrow << 32));
  }
  r.Trim();
  return r;
}

inline Nat Mul(const Nat& a, const Nat& b) {
  Nat r;
  r.w.assign(a.w.size() + b.w.size(), 0);
  for (std::size_t i = 0; i < a.w.size(); ++i) {
    std::uint64_t carry = 0;
    for (std::size_t j = 0; j < b.w.size() || carry; ++j) {
      std::uint64_t t = r.w[i + j] + carry + (j < b.w.size() ? std::uint64_t(a.w[i]) * b.w[j] : 0);
      r.w[i + j] = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
  }
  r.Trim();
  return r;
}

inline Nat Shl(const Nat& a, int bits) {
  if (a.Zero()) return a;
  Nat r;
  r.w.assign(bits / 32, 0);
  std::uint64_t carry = 0;
  for (std::uint32_t word : a.w) {
    std::uint64_t t = std::uint64_t(word) << (bits % 32) | carry;
    r.w.push_back(static_cast<std::uint32_t>(t));
    carry = t >> 32;
  }
  r.w.push_back(static_cast<std::uint32_t>(carry));
  r.Trim();
  return r;
}

inline Nat Pow(std::uint64_t base, int e) {
  Nat r = Nat::Of(1);
  for (int i = 0; i < e; ++i) r = Mul(r, Nat::Of(base));
  return r;
}

// Decimal digits of n ("0" for zero), by repeated division by ten.
inline std::string Decimal(Nat n) {
  std::string s;
  while (!n.Zero()) {
    std::uint64_t rem = 0;
    for (std::size_t i = n.w.size(); i-- > 0;) {
      std::uint64_t cur = rem << 32 | n.w[i];
      n.w[i] = static_cast<std::uint32_t>(cur / 10);
      rem = cur % 10;
    }
    n.Trim();
    s.insert(s.begin(), char('0' + rem));
  }
  return s.empty() ? "0" : s;
}

inline Nat FromDecimal(const std::string& digits) {
  Nat n;
  for (char c : digits) n = Add(Mul(n, Nat::Of(10)), Nat::Of(std::uint64_t(c - '0')));
  return n;
}

// A signed fraction num / den with den > 0.
struct Q {
  bool neg = false;
  Nat num, den = Nat::Of(1);
};

// m x 2^k as a fraction.
inline Q Dyadic(bool neg, std::uint64_t m, int k) {
  Q q;
  q.neg = neg && m != 0;
  q.num = Nat::Of(m);
  if (k >= 0) q.num = Shl(q.num, k);
  else q.den = Shl(Nat::Of(1), -k);
  return q;
}

inline std::uint64_t SignificandOf(const Real48& a) {
  std::uint64_t f = 0;
  for (int i = 5; i >= 1; --i) f = f << 8 | a.bytes[i];
  return (f & ((std::uint64_t(1) << 39) - 1)) | std::uint64_t(1) << 39;
}

// The real with 40-bit significand m (2^39 <= m < 2^40) and exponent byte e.
inline Real48 Make(bool neg, std::uint64_t m, int e) {
  Real48 r;
  r.bytes[0] = static_cast<std::uint8_t>(e);
  for (int i = 1; i <= 5; ++i) r.bytes[i] = static_cast<std::uint8_t>(m >> (8 * (i - 1)));
  r.bytes[5] = static_cast<std::uint8_t>((r.bytes[5] & 0x7F) | (neg ? 0x80 : 0));
  return r;
}

inline Q Of(const Real48& a) {
  if (a.bytes[0] == 0) return Q{};
  return Dyadic((a.bytes[5] & 0x80) != 0, SignificandOf(a), a.bytes[0] - 168);
}

inline int Cmp(const Q& a, const Q& b) {
  int sa = a.num.Zero() ? 0 : (a.neg ? -1 : 1);
  int sb = b.num.Zero() ? 0 : (b.neg ? -1 : 1);
  if (sa != sb) return sa < sb ? -1 : 1;
  int mag = Cmp(Mul(a.num, b.den), Mul(b.num, a.den));
  return sa < 0 ? -mag : mag;
}

inline Q Neg(Q a) {
  a.neg = !a.neg && !a.num.Zero();
  return a;
}
inline Q Abs(Q a) {
  a.neg = false;
  return a;
}

inline Q Add(const Q& a, const Q& b) {
  Nat x = Mul(a.num, b.den), y = Mul(b.num, a.den);
  Q r;
  r.den = Mul(a.den, b.den);
  if (a.neg == b.neg) {
    r.num = Add(x, y);
    r.neg = a.neg;
  } else if (Cmp(x, y) >= 0) {
    r.num = Sub(x, y);
    r.neg = a.neg;
  } else {
    r.num = Sub(y, x);
    r.neg = b.neg;
  }
  if (r.num.Zero()) r.neg = false;
  return r;
}

inline Q Mul(const Q& a, const Q& b) {
  Q r;
  r.num = Mul(a.num, b.num);
  r.den = Mul(a.den, b.den);
  r.neg = (a.neg != b.neg) && !r.num.Zero();
  return r;
}

// a / b for b not zero.
inline Q Div(const Q& a, const Q& b) {
  Q reciprocal;
  reciprocal.neg = b.neg;
  reciprocal.num = b.den;
  reciprocal.den = b.num;
  return Mul(a, reciprocal);
}

// The magnitudes that round to the positive real m x 2^k lie in [Low, High):
// half-way to each neighbour, the lower neighbour of a power of two being
// half as far away.
constexpr std::uint64_t kHidden = std::uint64_t(1) << 39;
inline Q Low(std::uint64_t m, int k) {
  return m == kHidden ? Dyadic(false, 4 * m - 1, k - 2) : Dyadic(false, 2 * m - 1, k - 1);
}
inline Q High(std::uint64_t m, int k) { return Dyadic(false, 2 * m + 1, k - 1); }

inline const Q& SmallestLow() {
  static const Q q = Low(kHidden, 1 - 168);
  return q;
}
inline const Q& LargestHigh() {
  static const Q q = High(2 * kHidden - 1, 255 - 168);
  return q;
}

inline bool AllZero(const Real48& r) {
  return std::all_of(std::begin(r.bytes), std::end(r.bytes), [](std::uint8_t b) { return b == 0; });
}

inline std::string Hex(const Real48& r) {
  static const char* kDigits = "0123456789ABCDEF";
  std::string s;
  for (int i = 0; i < 6; ++i) {
    s += kDigits[r.bytes[i] >> 4];
    s += kDigits[r.bytes[i] & 15];
  }
  return s;
}

// Whether r (value or failure) is what the nearest six-byte real to x must be.
inline testing::AssertionResult IsNearest(const Q& x, const RealResult& r) {
  Q mag = Abs(x);
  if (Cmp(mag, LargestHigh()) >= 0) {
    if (r.failure == RealFailure::kOverflow && AllZero(r.value)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "expected overflow, got " << Hex(r.value);
  }
  if (!r.ok()) return testing::AssertionFailure() << "unexpected failure " << int(r.failure);
  if (Cmp(mag, SmallestLow()) < 0) {
    if (AllZero(r.value)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "expected zero, got " << Hex(r.value);
  }
  if (r.value.IsZero() || r.value.IsNegative() != x.neg)
    return testing::AssertionFailure() << "wrong sign or zero: " << Hex(r.value);
  std::uint64_t m = SignificandOf(r.value);
  int k = r.value.bytes[0] - 168;
  if (Cmp(mag, Low(m, k)) >= 0 && Cmp(mag, High(m, k)) < 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "not the nearest: " << Hex(r.value);
}

// Random reals with the exponent byte drawn from [lo, hi] and either sign.
inline Real48 RandomReal(std::mt19937_64& rng, int lo, int hi) {
  Real48 r;
  std::uint64_t bits = rng();
  for (int i = 1; i <= 5; ++i) r.bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
  r.bytes[0] = static_cast<std::uint8_t>(std::uniform_int_distribution<int>(lo, hi)(rng));
  // Some significands at the ends of the binade, where carries and borrows run far.
  switch (bits % 8) {
    case 0: std::fill(r.bytes + 1, r.bytes + 5, 0), r.bytes[5] &= 0x80; break;
    case 1: std::fill(r.bytes + 1, r.bytes + 5, 0xFF), r.bytes[5] |= 0x7F; break;
    default: break;
  }
  return r;
}

inline Real48 RandomPositiveReal(std::mt19937_64& rng) {
  Real48 r = RandomReal(rng, 1, 255);
  r.bytes[5] &= 0x7F;
  return r;
}

}  // namespace tabulon::exact
