// Six-byte reals: arithmetic, comparison and integer conversion.
//
// Every operation unpacks its operands into sign, exponent byte and the
// 40-bit significand (the implied leading 1 made explicit), works on exact
// integers (64- and 128-bit; never on a binary floating-point type, whose own
// rounding would leave wrong last bits) and leaves through RoundAndPack, the
// single place that rounds and tests the range:
//   1. round to 40 significant bits, half-way cases away from zero;
//   2. a rounded exponent byte above 255 is overflow;
//   3. a rounded magnitude below 2^-128 (exponent byte below 1) becomes zero.
// Rounding comes first, so a value just below 2^-128 that rounds up to it
// stays 2^-128, and one that rounds to a 40-bit value below it is zero.
//
// RoundAndPack's input is a magnitude m and a scale s with value m x 2^s,
// where m is either exact or the exact value's floor at that scale. With
// ties away from zero the rounding depends only on the first dropped bit,
// which the floor carries exactly, so no sticky bit is needed there; the
// addition keeps one where it shifts bits out of the smaller operand.
#include "calc/real48.h"

#include <cmath>

namespace tabulon {
namespace {

using Wide = unsigned __int128;

constexpr int kSignificandBits = 40;
constexpr std::uint64_t kHiddenBit = std::uint64_t(1) << 39;
constexpr int kBias = 129;
// value = significand x 2^(exponent byte - kScaleBias) for a 40-bit significand.
constexpr int kScaleBias = kBias + 39;

struct Unpacked {
  bool negative;
  int exponent;               // the exponent byte, 1..255
  std::uint64_t significand;  // 2^39 .. 2^40 - 1
};

int BitLength(std::uint64_t v) { return v == 0 ? 0 : 64 - __builtin_clzll(v); }

Unpacked Unpack(const Real48& a) {
  std::uint64_t fraction = std::uint64_t(a.bytes[1]) | std::uint64_t(a.bytes[2]) << 8 |
                           std::uint64_t(a.bytes[3]) << 16 | std::uint64_t(a.bytes[4]) << 24 |
                           std::uint64_t(a.bytes[5] & 0x7F) << 32;
  return {(a.bytes[5] & 0x80) != 0, a.bytes[0], fraction | kHiddenBit};
}

Real48 PackBytes(bool negative, int exponent, std::uint64_t significand) {
  Real48 r;
  r.bytes[0] = static_cast<std::uint8_t>(exponent);
  for (int i = 1; i <= 4; ++i) r.bytes[i] = static_cast<std::uint8_t>(significand >> (8 * (i - 1)));
  r.bytes[5] = static_cast<std::uint8_t>(((significand >> 32) & 0x7F) | (negative ? 0x80 : 0));
  return r;
}

RealResult RoundAndPack(bool negative, int scale, std::uint64_t magnitude) {
  if (magnitude == 0) return {};
  int bits = BitLength(magnitude);
  std::uint64_t significand;
  if (bits > kSignificandBits) {
    // The 40 kept bits and the round bit; adding one at the round bit and
    // dropping it rounds half-way cases away from zero.
    std::uint64_t kept = magnitude >> (bits - kSignificandBits - 1);
    significand = (kept + 1) >> 1;
    if (significand >> kSignificandBits) {  // rounded up to the next power of two
      significand >>= 1;
      ++bits;
    }
  } else {
    significand = magnitude << (kSignificandBits - bits);
  }
  int exponent = scale + bits - 1 + kBias;
  if (exponent > 255) return {Real48{}, RealFailure::kOverflow};
  if (exponent < 1) return {};
  return {PackBytes(negative, exponent, significand)};
}

RealResult RoundAndPack(bool negative, int scale, Wide magnitude) {
  std::uint64_t high = static_cast<std::uint64_t>(magnitude >> 64);
  if (high == 0) return RoundAndPack(negative, scale, static_cast<std::uint64_t>(magnitude));
  // Dropping the low bits keeps the floor, which is all the rounding reads.
  int drop = BitLength(high);
  return RoundAndPack(negative, scale + drop, static_cast<std::uint64_t>(magnitude >> drop));
}

// Zero in its one canonical form, whatever bytes a zero operand carried.
RealResult Canonical(const Real48& a) { return a.IsZero() ? RealResult{} : RealResult{a}; }

Real48 Negate(Real48 a) {
  a.bytes[5] ^= 0x80;
  return a;
}

// The smaller operand's significand placed below the larger one's, which
// stands at bits 23-62; bits shifted out leave a 1 in bit 0 (sticky), so a
// difference lands on the correct side of every rounding boundary.
constexpr int kAddHeadroom = 23;

std::uint64_t AlignSmaller(std::uint64_t significand, int shift) {
  if (shift <= kAddHeadroom) return significand << (kAddHeadroom - shift);
  int out = shift - kAddHeadroom;
  if (out >= 64) return 1;
  std::uint64_t lost = significand & ((std::uint64_t(1) << out) - 1);
  return (significand >> out) | (lost != 0 ? 1 : 0);
}

}  // namespace

RealResult RealAdd(Real48 a, Real48 b) {
  if (a.IsZero()) return Canonical(b);
  if (b.IsZero()) return {a};
  Unpacked x = Unpack(a);
  Unpacked y = Unpack(b);
  if (x.exponent < y.exponent || (x.exponent == y.exponent && x.significand < y.significand)) {
    Unpacked t = x;
    x = y;
    y = t;
  }
  std::uint64_t larger = x.significand << kAddHeadroom;
  std::uint64_t smaller = AlignSmaller(y.significand, x.exponent - y.exponent);
  std::uint64_t magnitude = x.negative == y.negative ? larger + smaller : larger - smaller;
  return RoundAndPack(x.negative, x.exponent - kScaleBias - kAddHeadroom, magnitude);
}

RealResult RealSub(Real48 a, Real48 b) {
  if (b.IsZero()) return Canonical(a);
  return RealAdd(a, Negate(b));
}

RealResult RealMul(Real48 a, Real48 b) {
  if (a.IsZero() || b.IsZero()) return {};
  Unpacked x = Unpack(a);
  Unpacked y = Unpack(b);
  Wide product = Wide(x.significand) * y.significand;  // exact: at most 80 bits
  return RoundAndPack(x.negative != y.negative, x.exponent + y.exponent - 2 * kScaleBias, product);
}

RealResult RealDiv(Real48 a, Real48 b) {
  if (b.IsZero()) return {Real48{}, RealFailure::kDivisionByZero};
  if (a.IsZero()) return {};
  Unpacked x = Unpack(a);
  Unpacked y = Unpack(b);
  // The quotient's floor with 63 or 64 bits: far more than the 41 rounding reads.
  constexpr int kShift = 63;
  std::uint64_t quotient = static_cast<std::uint64_t>((Wide(x.significand) << kShift) / y.significand);
  return RoundAndPack(x.negative != y.negative, x.exponent - y.exponent - kShift, quotient);
}

RealResult RealSqr(Real48 a) { return RealMul(a, a); }

namespace {

// floor(sqrt(n)) for n below 2^86. The double square root only seeds the
// search; the exact integer tests settle the last unit.
std::uint64_t IntegerSqrt(Wide n) {
  std::uint64_t r = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(n)));
  while (Wide(r) * r > n) --r;
  while (Wide(r + 1) * (r + 1) <= n) ++r;
  return r;
}

}  // namespace

RealResult RealSqrt(Real48 a) {
  if (a.IsZero()) return {};
  if (a.IsNegative()) return {Real48{}, RealFailure::kInvalidOperation};
  Unpacked x = Unpack(a);
  // value = significand x 2^k; shift the significand left by 44 or 45 so that
  // k - shift is even and the root's floor has 42 bits.
  int k = x.exponent - kScaleBias;
  int shift = (k % 2 == 0) ? 44 : 45;
  std::uint64_t root = IntegerSqrt(Wide(x.significand) << shift);
  return RoundAndPack(false, (k - shift) / 2, root);
}

RealOrder RealCompare(Real48 a, Real48 b) {
  auto sign = [](const Real48& r) { return r.IsZero() ? 0 : (r.IsNegative() ? -1 : 1); };
  int sa = sign(a);
  int sb = sign(b);
  if (sa != sb) return sa < sb ? RealOrder::kLess : RealOrder::kGreater;
  if (sa == 0) return RealOrder::kEqual;
  // Exponent byte above the fraction bits: one key orders the magnitudes.
  Unpacked x = Unpack(a);
  Unpacked y = Unpack(b);
  std::uint64_t ka = std::uint64_t(x.exponent) << kSignificandBits | x.significand;
  std::uint64_t kb = std::uint64_t(y.exponent) << kSignificandBits | y.significand;
  if (ka == kb) return RealOrder::kEqual;
  bool less = (ka < kb) != (sa < 0);
  return less ? RealOrder::kLess : RealOrder::kGreater;
}

Real48 RealFromInt(std::int32_t i) {
  std::uint64_t magnitude = i < 0 ? std::uint64_t(-std::int64_t(i)) : std::uint64_t(i);
  return RoundAndPack(i < 0, 0, magnitude).value;  // 32 bits: always exact
}

namespace {

// A magnitude below 2^63 made a signed 32-bit integer, or invalid operation.
IntResult FitInt32(bool negative, std::uint64_t magnitude) {
  constexpr std::uint64_t kLimit = std::uint64_t(1) << 31;
  if (magnitude > kLimit || (!negative && magnitude == kLimit)) {
    return {0, RealFailure::kInvalidOperation};
  }
  std::int64_t v = negative ? -std::int64_t(magnitude) : std::int64_t(magnitude);
  return {static_cast<std::int32_t>(v)};
}

// |a| cut to an integer, with half a unit added first when rounding.
IntResult ToInt32(Real48 a, bool round) {
  if (a.IsZero()) return {};
  Unpacked x = Unpack(a);
  int shift = kScaleBias - x.exponent;  // |a| = significand / 2^shift
  if (shift <= 0) return {0, RealFailure::kInvalidOperation};  // |a| >= 2^39
  if (shift > kSignificandBits) return {};  // |a| < 1/2
  std::uint64_t magnitude = x.significand;
  if (round) magnitude += std::uint64_t(1) << (shift - 1);
  return FitInt32(x.negative, magnitude >> shift);
}

}  // namespace

IntResult RealTrunc(Real48 a) { return ToInt32(a, false); }
IntResult RealRound(Real48 a) { return ToInt32(a, true); }

}  // namespace tabulon
