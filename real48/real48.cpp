// Six-byte reals: arithmetic, comparison, integer and text conversion.
//
// Every operation unpacks its operands into sign, exponent byte and the
// 40-bit significand (the implied leading 1 made explicit), works on exact
// integers (64- and 128-bit, and a small multi-word natural number for long
// numerals; never on a binary floating-point type, whose own rounding would
// leave wrong last bits) and leaves through PackRounded (in the header, with
// the addition and multiplication), the single place that rounds and tests
// the range:
//   1. round to 40 significant bits, half-way cases away from zero;
//   2. a rounded exponent byte above 255 is overflow;
//   3. a rounded magnitude below 2^-128 (exponent byte below 1) becomes zero.
// Rounding comes first, so a value just below 2^-128 that rounds up to it
// stays 2^-128, and one that rounds to a 40-bit value below it is zero.
//
// Its input (through RoundNormalized, or RoundAndPack, which moves the top
// bit to bit 63) is a magnitude m and a scale s with value m x 2^s, where m
// is either exact or the exact value's floor at that scale. With ties away
// from zero the rounding depends only on the bits down to the first dropped
// one, which the floor carries exactly, so no sticky bit is needed: even the
// addition, which shifts bits out of the smaller operand, keeps the floor of
// the exact sum by shifting the signed operand (a difference just below a
// rounding boundary stays below it).
#include "real48/real48.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <utility>

namespace tabulon {

using namespace real48_words;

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

Unpacked Unpack(std::uint64_t w) {
  return {(w >> 47) != 0, int(w & 0xFF), ((w >> 8) & (kHiddenBit - 1)) | kHiddenBit};
}

RealResult Failure(RealFailure failure) { return ResultOf(FailureWord(failure)); }

// PackRounded (real48/real48.h) for a magnitude m x 2^scale whose bit 63 is set.
RealResult RoundNormalized(bool negative, int scale, std::uint64_t magnitude) {
  return ResultOf(PackRounded(std::uint64_t(negative) << 47, scale + 63 + kBias, magnitude));
}

// Moving the bits up loses none, and the floor stays a floor.
RealResult RoundAndPack(bool negative, int scale, std::uint64_t magnitude) {
  if (magnitude == 0) return ResultOf(0);
  int shift = __builtin_clzll(magnitude);
  return RoundNormalized(negative, scale - shift, magnitude << shift);
}

RealResult RoundAndPack(bool negative, int scale, Wide magnitude) {
  std::uint64_t high = static_cast<std::uint64_t>(magnitude >> 64);
  if (high == 0) return RoundAndPack(negative, scale, static_cast<std::uint64_t>(magnitude));
  // Dropping the low bits keeps the floor, which is all the rounding reads.
  int drop = BitLength(high);
  return RoundAndPack(negative, scale + drop, static_cast<std::uint64_t>(magnitude >> drop));
}

// floor((high x 2^64 + low) / divisor) for high < divisor, so that the
// quotient fits 64 bits: one hardware division where there is one, instead
// of the general 128-bit division routine.
std::uint64_t DivideWide(std::uint64_t high, std::uint64_t low, std::uint64_t divisor) {
#if defined(__x86_64__)
  std::uint64_t quotient, remainder;
  __asm__("divq %4" : "=a"(quotient), "=d"(remainder) : "a"(low), "d"(high), "rm"(divisor));
  return quotient;
#else
  return static_cast<std::uint64_t>((Wide(high) << 64 | low) / divisor);
#endif
}

}  // namespace

// `exponent` is the larger operand's; the magnitude's top bit at 62 stands for it.
ResultWord real48_words::PackAnySum(Word sign, std::int64_t exponent, std::uint64_t magnitude) {
  if (magnitude == 0) return 0;  // equal magnitudes cancel
  int lead = __builtin_clzll(magnitude);
  return PackRounded(sign, exponent + 1 - lead, magnitude << lead);
}

namespace {

ResultWord DivWords(Word wa, Word wb) {
  if (IsZeroWord(wb)) return FailureWord(RealFailure::kDivisionByZero);
  if (IsZeroWord(wa)) return 0;
  Unpacked x = Unpack(wa);
  Unpacked y = Unpack(wb);
  // The quotient's floor with 63 or 64 bits: far more than the 41 rounding
  // reads. Doubling a 63-bit one spoils only its last bit.
  constexpr int kShift = 63;
  std::uint64_t quotient = DivideWide(x.significand >> 1, x.significand << kShift, y.significand);
  int up = 1 - static_cast<int>(quotient >> 63);
  int scale = x.exponent - y.exponent - kShift - up;
  return PackRounded((wa ^ wb) & kSignBit, scale + 63 + kBias, quotient << up);
}

}  // namespace

RealResult RealDiv(Real48 a, Real48 b) { return ResultOf(DivWords(WordOf(a), WordOf(b))); }

RealResult RealSqr(Real48 a) { return RealMul(a, a); }

namespace {

// floor(sqrt(significand x 2^shift)) for shift 44 or 45, that is
// sqrt(significand x 2^(shift - 44)) x 2^22. The double square root of that
// (exactly converted) 40- or 41-bit integer only seeds it, within one unit;
// the exact integer tests settle the last one.
std::uint64_t ScaledSqrt(std::uint64_t significand, int shift) {
  Wide n = Wide(significand) << shift;
  double seed = std::sqrt(static_cast<double>(significand << (shift - 44)));
  std::uint64_t r = static_cast<std::uint64_t>(seed * double(1 << 22));
  while (Wide(r) * r > n) --r;
  while (Wide(r + 1) * (r + 1) <= n) ++r;
  return r;
}

}  // namespace

RealResult RealSqrt(Real48 a) {
  std::uint64_t w = WordOf(a);
  if (IsZeroWord(w)) return ResultOf(0);
  if (a.IsNegative()) return Failure(RealFailure::kInvalidOperation);
  Unpacked x = Unpack(w);
  // value = significand x 2^k; shift the significand left by 44 or 45 so that
  // k - shift is even and the root's floor has 42 bits.
  int k = x.exponent - kScaleBias;
  int shift = (k % 2 == 0) ? 44 : 45;
  return RoundAndPack(false, (k - shift) / 2, ScaledSqrt(x.significand, shift));
}

RealOrder RealCompare(Real48 a, Real48 b) {
  auto sign = [](const Real48& r) { return r.IsZero() ? 0 : (r.IsNegative() ? -1 : 1); };
  int sa = sign(a);
  int sb = sign(b);
  if (sa != sb) return sa < sb ? RealOrder::kLess : RealOrder::kGreater;
  if (sa == 0) return RealOrder::kEqual;
  std::uint64_t ka = MagnitudeKey(WordOf(a));
  std::uint64_t kb = MagnitudeKey(WordOf(b));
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
  Unpacked x = Unpack(WordOf(a));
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

// ---------------------------------------------------------------------------
// Text conversion. Both directions are exact: the digits shown are the
// leading digits of the value's exact decimal expansion, and a numeral is
// read as the nearest real to its exact decimal value, however many digits
// it has.

namespace {

constexpr std::uint64_t kTwelveDigits = 1000000000000;  // 10^12

struct PowerTables {
  std::uint64_t ten[20];  // 10^0 .. 10^19
  Wide five[56];          // 5^0 .. 5^55, the largest below 2^128
};

constexpr PowerTables MakePowerTables() {
  PowerTables t{};
  t.ten[0] = 1;
  for (int i = 1; i < 20; ++i) t.ten[i] = t.ten[i - 1] * 10;
  t.five[0] = 1;
  for (int i = 1; i < 56; ++i) t.five[i] = t.five[i - 1] * 5;
  return t;
}

constexpr PowerTables kPowers = MakePowerTables();

// floor(p x log10(2)) for |p| <= 200 (78913 / 2^18 is close enough there);
// the offset keeps the integer division on non-negative numbers.
int FloorLog10Pow2(int p) { return (p * 78913 + 64 * (1 << 18)) / (1 << 18) - 64; }

// floor(significand x 2^k x 10^s) for the s that leaves at most 13 digits.
std::uint64_t ScaledFloor(std::uint64_t significand, int k, int s) {
  if (s < 0) {  // |a| >= 10^12: k > 0, significand x 2^k fits 128 bits, 10^-s <= 10^26
    Wide ten = kPowers.five[-s] << -s;
    return static_cast<std::uint64_t>((Wide(significand) << k) / ten);
  }
  // |a| < 10^12, so k + s <= 0: the 192-bit significand x 5^s shifted right.
  Wide five = kPowers.five[s];
  Wide low = Wide(static_cast<std::uint64_t>(five)) * significand;
  Wide high = (five >> 64) * significand + (low >> 64);  // bits 64 and up
  int drop = -(k + s);
  if (drop >= 64) return static_cast<std::uint64_t>(high >> (drop - 64));
  return static_cast<std::uint64_t>(high << (64 - drop)) | static_cast<std::uint64_t>(low) >> drop;
}

// Twelve decimal digits d1..d12 as an integer and the decimal exponent E:
// |a| ~ d1.d2...d12 x 10^E. Digits beyond the twelfth are cut, not rounded.
struct DecimalDigits {
  std::uint64_t digits;  // 10^11 .. 10^12 - 1, or 0 for zero
  int exponent;
};

DecimalDigits LeadingDigits(const Real48& a) {
  if (a.IsZero()) return {0, 0};
  Unpacked x = Unpack(WordOf(a));
  int k = x.exponent - kScaleBias;
  // 2^(k+39) <= |a| < 2^(k+40): the guess is E or E - 1.
  int guess = FloorLog10Pow2(k + 39);
  std::uint64_t d = ScaledFloor(x.significand, k, 11 - guess);
  if (d >= kTwelveDigits) return {d / 10, guess + 1};
  return {d, guess};
}

// Keeps decimals + E + 1 significant digits (at most 11), rounding half up on
// the next one; a carry out of d1 leaves the single digit 1 one place higher.
DecimalDigits RoundToPlaces(DecimalDigits v, int decimals) {
  int keep = std::min(decimals + v.exponent + 1, 11);
  if (keep < 0) return {0, v.exponent};  // no digit reaches the last place: no rounding
  std::uint64_t unit = kPowers.ten[12 - keep];
  std::uint64_t next = v.digits / (unit / 10) % 10;
  std::uint64_t digits = v.digits / unit * unit;
  if (next >= 5) digits += unit;
  if (digits >= kTwelveDigits) return {digits / 10, v.exponent + 1};
  return {digits, v.exponent};
}

void WriteTwelveDigits(std::uint64_t digits, char out[12]) {
  for (int i = 11; i >= 0; --i) {
    out[i] = static_cast<char>('0' + digits % 10);
    digits /= 10;
  }
}

PString WriteFixed(bool negative, DecimalDigits v, int decimals) {
  char digits[12];
  WriteTwelveDigits(v.digits, digits);
  auto digit = [&](int i) { return i < 12 ? digits[i] : '0'; };
  char out[64];  // sign, at most 40 integer digits, point, 11 decimals
  int n = 0;
  if (negative) out[n++] = '-';
  int next = 0;  // the next significant digit to write
  if (v.exponent < 0) out[n++] = '0';
  while (next <= v.exponent) out[n++] = digit(next++);
  if (decimals > 0) {
    out[n++] = '.';
    int zeros = v.exponent < 0 ? std::min(-v.exponent - 1, decimals) : 0;
    for (int i = 0; i < decimals; ++i) out[n++] = i < zeros ? '0' : digit(next++);
  }
  return PString(std::string_view(out, static_cast<std::size_t>(n)));
}

}  // namespace

PString RealToFixedText(Real48 a, int decimals) {
  decimals = std::clamp(decimals, 0, 11);
  return WriteFixed(a.IsNegative(), RoundToPlaces(LeadingDigits(a), decimals), decimals);
}

namespace {

// A numeral as the scan leaves it: the value is N x 10^-fraction_digits,
// where N is the integer of its count significant digits.
struct NumeralScan {
  std::size_t first = 0;           // index of its first character
  std::size_t end = 0;             // index just past it
  std::uint64_t head = 0;          // the first 19 significant digits
  std::size_t count = 0;           // significant digits, from the first non-zero one
  std::size_t fraction_digits = 0;  // digits after the point
};

// Pre: first is past the leading blanks. Grammar: digit* ['.' digit*].
NumeralScan ScanNumeral(std::string_view text, std::size_t first) {
  NumeralScan scan;
  scan.first = first;
  bool point = false;
  std::size_t i = first;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    unsigned d = static_cast<unsigned char>(c) - unsigned('0');
    if (d > 9) break;
    if (point) ++scan.fraction_digits;
    if (scan.count == 0 && d == 0) continue;
    if (scan.count < 19) scan.head = scan.head * 10 + d;
    ++scan.count;
  }
  scan.end = i;
  return scan;
}

// Short numerals: head / 10^fraction_digits with at most 19 digits on each
// side, one 128-by-64-bit division whose 62- to 64-bit floor settles the
// rounding. The dividend stays below 10^fraction_digits x 2^64, so the
// quotient fits 64 bits.
RealResult ShortNumeralValue(std::uint64_t head, int fraction_digits) {
  if (fraction_digits == 0) return RoundAndPack(false, 0, head);
  std::uint64_t ten = kPowers.ten[fraction_digits];
  int shift = 63 + BitLength(ten) - BitLength(head);
  Wide dividend = Wide(head) << shift;
  std::uint64_t quotient =
      DivideWide(static_cast<std::uint64_t>(dividend >> 64), static_cast<std::uint64_t>(dividend), ten);
  return RoundAndPack(false, -shift, quotient);
}

// A natural number of up to 768 bits for long numerals. The bounds below keep
// every value under 520 bits; the operations still never touch a limb past
// the table, whatever they are given.
constexpr int kLimbs = 12;

struct BigNat {
  std::uint64_t limb[kLimbs] = {};  // little-endian
  int size = 0;                     // limbs in use, the top one non-zero
};

void Trim(BigNat& n) {
  while (n.size > 0 && n.limb[n.size - 1] == 0) --n.size;
}

void MulAdd(BigNat& n, std::uint64_t mul, std::uint64_t add) {
  Wide carry = add;
  for (int i = 0; i < n.size; ++i) {
    carry += Wide(n.limb[i]) * mul;
    n.limb[i] = static_cast<std::uint64_t>(carry);
    carry >>= 64;
  }
  if (carry != 0 && n.size < kLimbs) n.limb[n.size++] = static_cast<std::uint64_t>(carry);
}

void ShiftLeft(BigNat& n, int bits) {
  BigNat r;
  int words = bits / 64, rest = bits % 64;
  for (int i = 0; i < n.size && i + words < kLimbs; ++i) {
    r.limb[i + words] |= n.limb[i] << rest;
    if (rest != 0 && i + words + 1 < kLimbs) r.limb[i + words + 1] = n.limb[i] >> (64 - rest);
  }
  r.size = kLimbs;
  Trim(r);
  n = r;
}

void ShiftRight(BigNat& n, int bits) {
  BigNat r;
  int words = bits / 64, rest = bits % 64;
  for (int i = 0; i + words < n.size; ++i) {
    r.limb[i] = n.limb[i + words] >> rest;
    if (rest != 0 && i + words + 1 < n.size) r.limb[i] |= n.limb[i + words + 1] << (64 - rest);
  }
  r.size = std::max(n.size - words, 0);
  Trim(r);
  n = r;
}

void DivideBy(BigNat& n, std::uint64_t divisor) {
  Wide remainder = 0;
  for (int i = n.size - 1; i >= 0; --i) {
    Wide cur = remainder << 64 | n.limb[i];
    n.limb[i] = static_cast<std::uint64_t>(cur / divisor);
    remainder = cur % divisor;
  }
  Trim(n);
}

int BitLength(const BigNat& n) { return n.size == 0 ? 0 : 64 * (n.size - 1) + BitLength(n.limb[n.size - 1]); }

// n as floor(n / 2^drop) x 2^drop with at most 128 bits left.
RealResult PackBig(BigNat n, int scale) {
  int drop = std::max(BitLength(n) - 128, 0);
  ShiftRight(n, drop);
  Wide top = Wide(n.limb[1]) << 64 | n.limb[0];
  return RoundAndPack(false, scale + drop, top);
}

// Significant digits kept of a long numeral. The nearest real is fixed by
// the numeral's side of the rounding boundaries near it, the midpoints
// m x 2^q between neighbouring reals. Near a numeral whose leading digit
// stands at 10^L (L from -39 to 38) such a boundary has q >= 3.32 L - 42,
// so it is a multiple of 10^min(q, 0), a place above the numeral's 150th
// digit at 10^(L - 149): cutting the digits after the 150th moves no
// numeral across a boundary.
constexpr std::size_t kKeptDigits = 150;

struct LongNumeral {
  BigNat n;
  std::int64_t exponent = 0;  // value = n x 10^exponent
};

LongNumeral ReadLongNumeral(std::string_view text, const NumeralScan& scan) {
  LongNumeral r;
  std::size_t kept = 0;
  for (std::size_t i = scan.first; i < scan.end && kept < kKeptDigits; ++i) {
    unsigned d = static_cast<unsigned char>(text[i]) - unsigned('0');
    if (d > 9 || (kept == 0 && d == 0)) continue;
    MulAdd(r.n, 10, d);
    ++kept;
  }
  r.exponent = std::int64_t(scan.count - kept) - std::int64_t(scan.fraction_digits);
  return r;
}

// Pre: the leading digit stands at 10^-39 .. 10^38, so the exponent lies in
// -188 .. 38. A negative exponent t divides: floor(n x 2^shift / 10^t) with a
// shift that leaves a 64- to 66-bit quotient, 10^t taken as 2^t x 5^t in
// 64-bit pieces (nested floors give the same floor).
RealResult LongNumeralValue(LongNumeral&& v) {
  for (; v.exponent > 0; v.exponent -= std::min<std::int64_t>(v.exponent, 19)) {
    MulAdd(v.n, kPowers.ten[std::min<std::int64_t>(v.exponent, 19)], 0);
  }
  if (v.exponent == 0) return PackBig(v.n, 0);
  int t = static_cast<int>(-v.exponent);
  int shift = 64 + (t * 3402 + 1023) / 1024 - BitLength(v.n);  // 3402/1024 > log2(10)
  if (shift >= t) ShiftLeft(v.n, shift - t);
  else ShiftRight(v.n, t - shift);
  constexpr int kFivePiece = 27;  // 5^27 < 2^63
  for (int left = t; left > 0; left -= kFivePiece) {
    DivideBy(v.n, static_cast<std::uint64_t>(kPowers.five[std::min(left, kFivePiece)]));
  }
  return PackBig(v.n, -shift);
}

RealResult NumeralValue(std::string_view text, const NumeralScan& scan) {
  if (scan.count == 0) return ResultOf(0);
  std::int64_t lead = std::int64_t(scan.count) - 1 - std::int64_t(scan.fraction_digits);
  if (lead > 38) return Failure(RealFailure::kOverflow);  // at least 10^39
  if (lead < -39) return ResultOf(0);                   // below 10^-39, under 2^-128
  if (scan.count <= 19 && scan.fraction_digits <= 19) {
    return ShortNumeralValue(scan.head, static_cast<int>(scan.fraction_digits));
  }
  return LongNumeralValue(ReadLongNumeral(text, scan));
}

std::uint16_t Position(std::size_t index) {
  return static_cast<std::uint16_t>(std::min<std::size_t>(index + 1, 0xFFFF));
}

}  // namespace

// Blanks are ' ' only. No sign and no exponent: the system never passes one,
// so '-1' and '1e5' stop at their first character that is not a digit or the
// point. A numeral beyond the largest real is no number at all: value 0,
// position 1.
RealTextValue RealFromText(std::string_view text) {
  std::size_t first = 0;
  while (first < text.size() && text[first] == ' ') ++first;
  NumeralScan scan = ScanNumeral(text, first);
  if (scan.end < text.size() || scan.end == first) return {Real48{}, Position(scan.end)};
  RealResult r = NumeralValue(text, scan);
  if (!r.ok()) return {Real48{}, 1};
  return {r.value, 0};
}

RealTextValue RealFromText(const PString& text) { return RealFromText(text.View()); }

}  // namespace tabulon
