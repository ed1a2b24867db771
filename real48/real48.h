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

#include <cstddef>
#include <cstdint>
#include <cstring>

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
// RealAdd, RealSub and RealMul are defined below, in the header.
inline RealResult RealAdd(Real48 a, Real48 b);
inline RealResult RealSub(Real48 a, Real48 b);
inline RealResult RealMul(Real48 a, Real48 b);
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

// ---------------------------------------------------------------------------
// Addition, subtraction and multiplication are compiled in place at every
// caller: an out-of-line call, which passes and returns the six-byte records
// in pieces, costs about as much as the arithmetic itself. The helpers work
// on a real as one 48-bit word and are shared with real48/real48.cpp.
namespace real48_words {

// Exponent byte in bits 0-7, fraction bits 8-46, sign bit 47, nothing above.
using Word = std::uint64_t;
// A result: the value's word with the failure code in bits 48-55.
using ResultWord = std::uint64_t;

inline constexpr Word kSignBit = Word(1) << 47;
inline constexpr Word kFractionField = ((Word(1) << 39) - 1) << 8;

static_assert(sizeof(RealResult) == 8 && offsetof(RealResult, failure) == 6,
              "a result is the six value bytes, the failure byte and a zero byte");

// Whole-word moves: byte-by-byte stores followed by a wide load would stall
// the processor on every operation.
inline Word WordOf(const Real48& a) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  std::uint32_t low;
  std::uint16_t high;
  std::memcpy(&low, a.bytes, 4);
  std::memcpy(&high, a.bytes + 4, 2);
  return low | Word(high) << 32;
#else
  Word w = 0;
  for (int i = 5; i >= 0; --i) w = w << 8 | a.bytes[i];
  return w;
#endif
}

// Made once, at an operation's single return, this is a register move; a
// record put together on several paths goes through memory.
inline RealResult ResultOf(ResultWord word) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  RealResult r;  // a copy of the word's bytes: fewer moves than a bit cast where it is inlined
  std::memcpy(static_cast<void*>(&r), &word, sizeof r);
  return r;
#else
  RealResult r;
  for (int i = 0; i < 6; ++i) r.value.bytes[i] = static_cast<std::uint8_t>(word >> (8 * i));
  r.failure = static_cast<RealFailure>(word >> 48);
  return r;
#endif
}

inline ResultWord FailureWord(RealFailure failure) { return ResultWord(failure) << 48; }
inline bool IsZeroWord(Word w) { return (w & 0xFF) == 0; }
// Zero in its one form, whatever bytes a zero operand carried.
inline Word CanonicalWord(Word w) { return IsZeroWord(w) ? 0 : w; }

// Orders magnitudes: the word without its sign, turned so that the exponent
// byte stands above the fraction.
inline std::uint64_t MagnitudeKey(Word w) {
  std::uint64_t unsigned_part = w << 17;
  return unsigned_part >> 25 | unsigned_part << 39;
}

// The rounding proper, for a magnitude whose bit 63 is set and the exponent
// byte that bit stands for: bits 23-63 are the 40 kept bits and the round
// bit. They go to bits 7-47, where adding one at the round bit (bit 7)
// rounds half-way cases away from zero, and bits 8-46 are then the fraction
// field. A carry up to 2^40 (into bit 48) leaves every fraction bit 0 and
// only raises the exponent, which the caller knows to stay within 1..255.
// `sign` is the sign bit in its place.
inline Word PackRoundedInRange(Word sign, std::int64_t exponent, std::uint64_t magnitude) {
  std::uint64_t rounded = (magnitude >> 16) + (std::uint64_t(1) << 7);
  Word carried = static_cast<Word>(exponent + static_cast<std::int64_t>(rounded >> 48));
  return carried | (rounded & kFractionField) | sign;
}

// The same for any exponent: a rounded exponent above 255 is an overflow,
// one below 1 gives zero.
inline ResultWord PackRounded(Word sign, std::int64_t exponent, std::uint64_t magnitude) {
  std::uint64_t rounded = (magnitude >> 16) + (std::uint64_t(1) << 7);
  exponent += static_cast<std::int64_t>(rounded >> 48);
  if (__builtin_expect(static_cast<std::uint64_t>(exponent - 1) > 254u, 0)) {
    return exponent > 255 ? FailureWord(RealFailure::kOverflow) : 0;
  }
  return static_cast<Word>(exponent) | (rounded & kFractionField) | sign;
}

// A word's significand at bits 23-62, the implied 1 at bit 62: room for a
// carry above and for 23 bits of the smaller operand below.
inline std::uint64_t PlacedSignificand(Word w) {
  return (w >> 8) << 23 | std::uint64_t(1) << 62;  // the sign lands on bit 62 too
}

// The end of a sum whose top bit fell below bit 61, as only a difference of
// operands with equal or neighbouring exponents can, or whose exponent may
// leave the range: rare, so out of line.
ResultWord PackAnySum(Word sign, std::int64_t exponent, std::uint64_t magnitude);

// wa + wb. The smaller significand, negated when the signs differ, is
// shifted right arithmetically by the exponent difference: that keeps the
// floor of the exact sum, and the floor is all that rounding half-way cases
// away from zero reads (a difference just below a rounding boundary stays
// below it). Which operand is larger and whether the signs differ are random
// in use, so both are settled with masks rather than branches.
inline ResultWord AddWords(Word wa, Word wb) {
  if (IsZeroWord(wa)) return CanonicalWord(wb);
  if (IsZeroWord(wb)) return wa;
  Word swap = (wa ^ wb) & (Word(0) - (MagnitudeKey(wa) < MagnitudeKey(wb)));
  Word larger = wa ^ swap, smaller = wb ^ swap;
  std::int64_t exponent = static_cast<std::int64_t>(larger & 0xFF);
  std::uint64_t shift = (larger & 0xFF) - (smaller & 0xFF);
  shift = shift < 63 ? shift : 63;  // from 63 on the floor is 0 or -1
  // All ones when the signs differ; the placed significand is below 2^63.
  std::uint64_t subtract = std::uint64_t(0) - ((wa ^ wb) >> 47);
  std::int64_t signed_smaller = static_cast<std::int64_t>((PlacedSignificand(smaller) ^ subtract) - subtract);
  std::uint64_t magnitude = PlacedSignificand(larger) + static_cast<std::uint64_t>(signed_smaller >> shift);
  // Otherwise the top bit stands at 63 after a carry, at 62 or (a
  // difference) 61, and the result's exponent within one of the larger's.
  bool near_limits = static_cast<std::uint64_t>(exponent - 2) > 252u;
  if (__builtin_expect(near_limits || magnitude < (std::uint64_t(1) << 61), 0)) {
    return PackAnySum(larger & kSignBit, exponent, magnitude);
  }
  std::uint64_t lead = 2 >> (magnitude >> 62);  // top bits 01: 1, 1x: 0; 00 (bit 61 set): 2
  exponent += 1 - static_cast<std::int64_t>(lead);
  return PackRoundedInRange(larger & kSignBit, exponent, magnitude << lead);
}

// A word's significand at bits 24-63, the implied 1 at bit 63.
inline std::uint64_t TopSignificand(Word w) {
  return (w >> 8) << 24 | std::uint64_t(1) << 63;  // the sign lands on bit 63 too
}

// wa x wb. The high word of the two placed significands' product is the
// floor of the 79- or 80-bit product over 2^16; below 2^79 it takes one more
// bit from the low word. The floor is all that rounding half-way cases away
// from zero needs.
inline ResultWord MulWords(Word wa, Word wb) {
  if (IsZeroWord(wa) || IsZeroWord(wb)) return 0;
  unsigned __int128 product = static_cast<unsigned __int128>(TopSignificand(wa)) * TopSignificand(wb);
  std::uint64_t high = static_cast<std::uint64_t>(product >> 64);
  std::uint64_t low = static_cast<std::uint64_t>(product);
  std::uint64_t lead = ~high >> 63;  // 1 when bit 63 is clear
  std::uint64_t magnitude = high << lead | (low >> 63 & lead);
  // The result's exponent is within one of `exponent`.
  std::int64_t exponent = static_cast<std::int64_t>((wa & 0xFF) + (wb & 0xFF)) - 128;
  Word sign = (wa ^ wb) & kSignBit;
  if (__builtin_expect(static_cast<std::uint64_t>(exponent - 2) > 252u, 0)) {
    return PackRounded(sign, exponent - static_cast<std::int64_t>(lead), magnitude);
  }
  return PackRoundedInRange(sign, exponent - static_cast<std::int64_t>(lead), magnitude);
}

}  // namespace real48_words

inline RealResult RealAdd(Real48 a, Real48 b) {
  using namespace real48_words;
  return ResultOf(AddWords(WordOf(a), WordOf(b)));
}

inline RealResult RealSub(Real48 a, Real48 b) {
  using namespace real48_words;
  Word wa = WordOf(a), wb = WordOf(b);
  return ResultOf(IsZeroWord(wb) ? CanonicalWord(wa) : AddWords(wa, wb ^ kSignBit));
}

inline RealResult RealMul(Real48 a, Real48 b) {
  using namespace real48_words;
  return ResultOf(MulWords(WordOf(a), WordOf(b)));
}

}  // namespace tabulon
