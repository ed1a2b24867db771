// Six-byte base-2 real numbers.
//
// Layout, byte by byte:
//   0      exponent e, biased by 129; e = 0 means zero whatever the rest holds
//   1..4   fraction bits 0-31 (byte 1 lowest)
//   5      bits 0-6 fraction bits 32-38, bit 7 sign (1 = negative)
// Value for e = 1..255: (-1)^sign * (1 + fraction / 2^39) * 2^(e - 129).
//
// Every operation is a pure function. A result that cannot be represented
// comes back as a failure value, never as an exception or a signal; every
// zero an operation produces has all six bytes 0.
#pragma once

#include <cstdint>

#include "platform/pstring.h"

namespace tabulon {

// Aligned like the three words it is kept as, so that a copy moves a word and
// a half-word instead of six single bytes.
struct alignas(2) Real48 {
  std::uint8_t bytes[6] = {0, 0, 0, 0, 0, 0};

  // The three 16-bit little-endian words in which the program keeps constants.
  static constexpr Real48 FromWords(std::uint16_t w0, std::uint16_t w1, std::uint16_t w2) {
    Real48 r;
    r.bytes[0] = static_cast<std::uint8_t>(w0);
    r.bytes[1] = static_cast<std::uint8_t>(w0 >> 8);
    r.bytes[2] = static_cast<std::uint8_t>(w1);
    r.bytes[3] = static_cast<std::uint8_t>(w1 >> 8);
    r.bytes[4] = static_cast<std::uint8_t>(w2);
    r.bytes[5] = static_cast<std::uint8_t>(w2 >> 8);
    return r;
  }
  constexpr bool IsZero() const { return bytes[0] == 0; }
  constexpr bool IsNegative() const { return bytes[0] != 0 && (bytes[5] & 0x80) != 0; }
};

// Same bytes (not the same value: two zeros with different fraction bytes differ).
static_assert(sizeof(Real48) == 6, "six bytes, no padding");

inline bool operator==(const Real48& a, const Real48& b) {
  for (int i = 0; i < 6; ++i)
    if (a.bytes[i] != b.bytes[i]) return false;
  return true;
}
inline bool operator!=(const Real48& a, const Real48& b) { return !(a == b); }

// Why an operation has no result; the numbers are the run-time fault codes.
enum class RealFailure : std::uint8_t {
  kNone = 0,
  kDivisionByZero = 200,
  kOverflow = 205,
  kInvalidOperation = 207,
};

struct RealResult {
  Real48 value;  // all zero when failure is not kNone
  RealFailure failure = RealFailure::kNone;
  // Always 0. It rounds the record up to eight bytes, which a compiler hands
  // back in one register move rather than through partial stores to memory.
  std::uint8_t padding = 0;
  bool ok() const { return failure == RealFailure::kNone; }
};

struct IntResult {
  std::int32_t value = 0;  // 0 when failure is not kNone
  RealFailure failure = RealFailure::kNone;
  bool ok() const { return failure == RealFailure::kNone; }
};

enum class RealOrder : std::int8_t { kLess = -1, kEqual = 0, kGreater = 1 };

struct RealTextValue {
  Real48 value;               // 0 unless the whole text was a number
  std::uint16_t position = 0;  // 0: the whole text was a number; else 1-based index of the first bad character
};

// Constants as the program stores them.
inline constexpr Real48 kRealOne = Real48::FromWords(0x0081, 0x0000, 0x0000);
inline constexpr Real48 kRealEight = Real48::FromWords(0x0084, 0x0000, 0x0000);
inline constexpr Real48 kRealHundred = Real48::FromWords(0x0087, 0x0000, 0x4800);
inline constexpr Real48 kRealHundredMillion = Real48::FromWords(0x009B, 0x2000, 0x3EBC);

// Each result is the nearest Real48 to the exact one, half-way cases away
// from zero. The range is tested on the rounded result: an exponent above
// 255 is overflow, a magnitude below 2^-128 is zero (no failure). RealDiv
// tests for a zero divisor before anything else.
RealResult RealAdd(Real48 a, Real48 b);
RealResult RealSub(Real48 a, Real48 b);
RealResult RealMul(Real48 a, Real48 b);
RealResult RealDiv(Real48 a, Real48 b);
RealResult RealSqr(Real48 a);
RealResult RealSqrt(Real48 a);  // the nearest Real48 to the exact root
RealOrder RealCompare(Real48 a, Real48 b);  // any two zeros are equal

Real48 RealFromInt(std::int32_t i);
IntResult RealTrunc(Real48 a);
IntResult RealRound(Real48 a);

// Fixed-point text with `decimals` decimals (0 to 11; more acts as 11, fewer than 0 as 0).
// Built from the first 12 digits of the exact decimal expansion.
PString RealToFixedText(Real48 a, int decimals);
// The nearest Real48 to a decimal numeral of any length (leading blanks skipped).
// Digits with at most one point; no sign, no exponent. A numeral beyond the
// largest Real48 is no number: value 0, position 1. Positions past 65535 read 65535.
RealTextValue RealFromText(const PString& text);
RealTextValue RealFromText(std::string_view text);

}  // namespace tabulon
