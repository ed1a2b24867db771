// PressKey throughput over long key sequences; the display and indicator
// outputs copy their text into a sink, as the window's labels would.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "calc/display.h"
#include "calc/engine.h"

namespace tabulon {

namespace {

PString g_display_sink;
PString g_indicator_sink;

void DisplaySink(const PString& text) { g_display_sink = text; }
void IndicatorSink(const PString& text) { g_indicator_sink = text; }

// Tokens separated by blanks; a run of digits and points is typed key by key.
std::vector<std::uint8_t> KeyCodes(std::string_view keys) {
  std::vector<std::uint8_t> codes;
  std::size_t start = 0;
  while (start < keys.size()) {
    std::size_t end = keys.find(' ', start);
    if (end == std::string_view::npos) end = keys.size();
    const std::string_view token = keys.substr(start, end - start);
    if (!token.empty() && token.find_first_not_of("0123456789.") == std::string_view::npos) {
      for (char c : token) codes.push_back(KeyCodeFromToken(std::string_view(&c, 1)));
    } else if (!token.empty()) {
      codes.push_back(KeyCodeFromToken(token));
    }
    start = end + 1;
  }
  return codes;
}

// A working session: entries, every operator, equals, memory and unary keys,
// an error and its clearing, and clicks that hit no key.
constexpr std::string_view kSession =
    "12345.678 + 987.65 = x 3.5 = M+ 42 / 7 = M- MR SQRT SQR 1/x 200 x 10 % "
    "50 / 200 % 99999999999 x 99999999999 = 5 / 0 = 7 C 1 . 5 BS BS 8 - 2 = MC "
    "3 + 4 SQRT CE 0.1 + 0.2 = M+ MR OFF C";

// Digit entry only: the conversion after every key dominates.
constexpr std::string_view kTyping = "12345678901 + 98765432109 - 1.23456789 x 3.1415926535 / 2.7182818284 = C";

void RunSequence(benchmark::State& state, std::string_view keys) {
  const std::vector<std::uint8_t> codes = KeyCodes(keys);
  BindFieldOutputs(DisplaySink, IndicatorSink);
  ResetCalculator();
  for (auto _ : state) {
    for (std::uint8_t code : codes) PressKey(code);
    benchmark::DoNotOptimize(g_display_sink);
  }
  state.counters["keys_per_s"] =
      benchmark::Counter(static_cast<double>(codes.size()), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PressKeySession(benchmark::State& state) { RunSequence(state, kSession); }
void BM_PressKeyTyping(benchmark::State& state) { RunSequence(state, kTyping); }

void BM_FormatDisplay(benchmark::State& state) {
  const Real48 value = RealDiv(RealFromInt(100), RealFromInt(3)).value;
  for (auto _ : state) benchmark::DoNotOptimize(FormatDisplay(value));
}

BENCHMARK(BM_PressKeySession);
BENCHMARK(BM_PressKeyTyping);
BENCHMARK(BM_FormatDisplay);

}  // namespace
}  // namespace tabulon

BENCHMARK_MAIN();
