// Six-byte reals beside the machine's double: each operation runs over the
// same 1024 operands as its double counterpart in the same program (+, *, /,
// std::sqrt, snprintf "%.10f", strtod), so the ratios can be read directly.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "real48/real48.h"

namespace tabulon {
namespace {

// Number of operand sets. As a power of two it makes the wrap in each timed loop a plain mask, and
// it shares no factor with the step 7 that Values() uses to pair entries.
constexpr std::size_t kCount = 1024;

// Exact, since the 40-bit significand fits in a double's 53 bits. Zero returns early because the
// code below would give it an implied leading 1.
double ToDouble(const Real48& a) {
  if (a.IsZero()) return 0;
  std::uint64_t f = 0;
  // Byte 5 goes in first and ends up in bits 32 to 39, byte 1 in bits 0 to 7.
  for (int i = 5; i >= 1; --i) f = f << 8 | a.bytes[i];
  // Bit 39 holds the sign, so it is masked off and replaced by the implied leading 1.
  f = (f & ((std::uint64_t(1) << 39) - 1)) | std::uint64_t(1) << 39;
  // f is an integer of 40 bits, so the scale includes its 39 fraction bits: exponent byte 129 with
  // an empty fraction gives 2^39 * 2^(129-168) = 1.0.
  double v = std::ldexp(double(f), a.bytes[0] - 168);
  return a.IsNegative() ? -v : v;
}

// Calculator-like entries of 11 characters: 1 to 11 digits before the point.
const std::vector<std::string>& Entries() {
  static const std::vector<std::string> entries = [] {
    // The fixed seed gives the same entries in every run, so figures stay comparable.
    std::mt19937_64 rng(2024);
    std::vector<std::string> v;
    for (std::size_t i = 0; i < kCount; ++i) {
      std::string s;
      for (int d = 0; d < 10; ++d) s += char('0' + rng() % 10);
      // A nonzero first digit keeps each entry at 1 or more, so no divisor in Values() is zero.
      if (s[0] == '0') s[0] = '7';
      std::size_t point = rng() % 11;
      // 10 means no point: an eleventh digit keeps the length at 11. Otherwise 3 turns 7234567890
      // into 723.4567890, and 0 is treated as 1 so that a digit precedes the point.
      if (point == 10) s += '5';
      else s.insert(point == 0 ? 1 : point, ".");
      v.push_back(s);
    }
    return v;
  }();
  return entries;
}

// Index i refers to the same numbers in the Real48 and double vectors.
struct Operands {
  std::vector<Real48> a, b, q;  // q = a / b: results with all 40 bits in use
  std::vector<double> da, db, dq;
};

const Operands& Values() {
  static const Operands ops = [] {
    Operands o;
    std::mt19937_64 rng(48);
    const std::vector<std::string>& entries = Entries();
    for (std::size_t i = 0; i < kCount; ++i) {
      Real48 a = RealFromText(entries[i]).value;
      // Entry 0 pairs with 3, entry 1 with 10. Each entry serves as b exactly once and never meets
      // itself, as 7i + 3 and i differ in parity by 2i + 4i + 3, an odd number.
      Real48 b = RealFromText(entries[(i * 7 + 3) % kCount]).value;
      // About half of a turns negative, so additions meet mixed signs; b stays positive because
      // the square roots use it.
      if (rng() % 2) a = RealSub(Real48{}, a).value;
      o.a.push_back(a);
      o.b.push_back(b);
      o.da.push_back(ToDouble(a));
      o.db.push_back(ToDouble(b));
      o.q.push_back(RealDiv(a, b).value);
      // Converted from q rather than computed as da / db, so both formatters print the same value.
      o.dq.push_back(ToDouble(o.q.back()));
    }
    return o;
  }();
  return ops;
}

// Op is a template argument, so the call target is fixed at compile time and no function pointer
// is loaded in the loop.
template <RealResult (*Op)(Real48, Real48)>
void BinaryReal(benchmark::State& state) {
  // Fetched before the loop, so building the operands on first use is not timed.
  const Operands& o = Values();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Op(o.a[i], o.b[i]));
    i = (i + 1) % kCount;
  }
}

template <typename Op>
void BinaryDouble(benchmark::State& state, Op op) {
  const Operands& o = Values();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(op(o.da[i], o.db[i]));
    i = (i + 1) % kCount;
  }
}

// The price of the call alone, for reading the figures: an out-of-line
// function that takes two reals and hands back a result, doing next to
// nothing. Real48 operations cannot come closer to double than this.
__attribute__((noinline)) RealResult PassReals(Real48 a, Real48 b) {
  std::uint32_t low_a, low_b;
  std::uint16_t high_a, high_b;
  std::memcpy(&low_a, a.bytes, 4);
  std::memcpy(&high_a, a.bytes + 4, 2);
  std::memcpy(&low_b, b.bytes, 4);
  std::memcpy(&high_b, b.bytes + 4, 2);
  // Mixing both operands into the result keeps all four loads needed; the top 16 bits stay zero.
  std::uint64_t w = (low_a ^ low_b) | std::uint64_t(high_a ^ high_b) << 32;
  // Compiles only while RealResult is trivially copyable and exactly 8 bytes.
  return __builtin_bit_cast(RealResult, w);
}

void Real48CallOnly(benchmark::State& s) { BinaryReal<PassReals>(s); }
void Real48Add(benchmark::State& s) { BinaryReal<RealAdd>(s); }
void DoubleAdd(benchmark::State& s) { BinaryDouble(s, [](double x, double y) { return x + y; }); }
void Real48Mul(benchmark::State& s) { BinaryReal<RealMul>(s); }
void DoubleMul(benchmark::State& s) { BinaryDouble(s, [](double x, double y) { return x * y; }); }
void Real48Div(benchmark::State& s) { BinaryReal<RealDiv>(s); }
void DoubleDiv(benchmark::State& s) { BinaryDouble(s, [](double x, double y) { return x / y; }); }

void Real48Sqrt(benchmark::State& state) {
  const Operands& o = Values();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(RealSqrt(o.b[i]));
    i = (i + 1) % kCount;
  }
}

void DoubleSqrt(benchmark::State& state) {
  const Operands& o = Values();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::sqrt(o.db[i]));
    i = (i + 1) % kCount;
  }
}

void Real48ToFixedText(benchmark::State& state) {
  const Operands& o = Values();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(RealToFixedText(o.q[i], 10));
    i = (i + 1) % kCount;
  }
}

void DoubleSnprintf(benchmark::State& state) {
  const Operands& o = Values();
  std::size_t i = 0;
  // Room for any finite double in this format: at most 309 digits, a sign, the point, 10 decimals
  // and the terminator.
  char buffer[400];
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, "%.10f", o.dq[i]));
    benchmark::ClobberMemory();
    i = (i + 1) % kCount;
  }
}

void Real48FromText(benchmark::State& state) {
  const std::vector<std::string>& entries = Entries();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(RealFromText(std::string_view(entries[i])));
    i = (i + 1) % kCount;
  }
}

void DoubleStrtod(benchmark::State& state) {
  const std::vector<std::string>& entries = Entries();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::strtod(entries[i].c_str(), nullptr));
    i = (i + 1) % kCount;
  }
}

BENCHMARK(Real48CallOnly);
BENCHMARK(Real48Add);
BENCHMARK(DoubleAdd);
BENCHMARK(Real48Mul);
BENCHMARK(DoubleMul);
BENCHMARK(Real48Div);
BENCHMARK(DoubleDiv);
BENCHMARK(Real48Sqrt);
BENCHMARK(DoubleSqrt);
BENCHMARK(Real48ToFixedText);
BENCHMARK(DoubleSnprintf);
BENCHMARK(Real48FromText);
BENCHMARK(DoubleStrtod);

}  // namespace
}  // namespace tabulon

BENCHMARK_MAIN();
