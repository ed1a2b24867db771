// Key presses per second: the whole calculator driven headless by the
// script that --keys builds (script lines, paced mouse events, the main
// loop's hover tips, highlight and click dispatch, the engine and the
// display labels), next to PressKey called directly on a built calculator
// for the same sequence. Both arms create DISPLAY.SWP in the current
// directory and remove it again.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "calc/engine.h"
#include "calc/program/calculator.h"
#include "calc/program/key_script.h"
#include "console/video_setup.h"
#include "host/core/headless.h"
#include "host/core/script.h"
#include "host/launcher/frontend.h"
#include "toolkit/toolkit.h"

namespace {

constexpr const char* kRound = "12.5 x 4 = + 7 - 3 / 2 = M+ C 9 SQRT 1/x SQR CE 6 % BS MR MC NOKEY 0.25 + 1 =";

std::string LongSequence(int rounds) {
  std::string sequence;
  for (int i = 0; i < rounds; ++i) sequence += std::string(kRound) + " ";
  return sequence;
}

std::vector<std::uint8_t> CodesOf(const std::string& sequence) {
  std::vector<std::uint8_t> codes;
  std::string error;
  tabulon::KeyCodesFromSequence(sequence, codes, error);
  return codes;
}

void WholeProgramKeys(benchmark::State& state) {
  const std::string sequence = LongSequence(static_cast<int>(state.range(0)));
  const std::size_t keys = CodesOf(sequence).size();
  std::string script, error;
  tabulon::KeyScriptFromSequence(sequence, false, script, error);
  std::FILE* sink = std::fopen("/dev/null", "w");
  int status = 0;
  for (auto _ : state) {
    tabulon::ResetProgram();
    tabulon::host::SetScriptOutput(sink);  // the host resets it after every run
    status |= tabulon::host::RunHeadlessText(tabulon::RunCalculator, tabulon::host::HostOptions{}, script);
  }
  tabulon::host::SetScriptOutput(stdout);
  std::fclose(sink);
  if (status != 0) state.SkipWithError("the program did not end normally");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * keys));
  state.counters["keys"] = static_cast<double>(keys);
}
BENCHMARK(WholeProgramKeys)->Arg(100)->Unit(benchmark::kMillisecond);

// The same keys with the window built but no host, script or main loop.
void PressKeyDirect(benchmark::State& state) {
  const std::vector<std::uint8_t> codes = CodesOf(LongSequence(static_cast<int>(state.range(0))));
  tabulon::ResetProgram();
  tabulon::StartProgram();
  tabulon::StartToolkit();
  tabulon::BuildCalculator();
  for (auto _ : state) {
    for (std::uint8_t code : codes) tabulon::PressKey(code);
  }
  tabulon::EndToolkit();
  tabulon::ResetProgram();
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * codes.size()));
  state.counters["keys"] = static_cast<double>(codes.size());
}
BENCHMARK(PressKeyDirect)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
