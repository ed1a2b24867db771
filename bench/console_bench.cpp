// Cost of the console's hot operations over the emulated PC, next to a plain
// copy of one text page for scale.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "console/mouse.h"
#include "console/screen_stack.h"
#include "console/text_screen.h"
#include "platform/input.h"
#include "platform/machine.h"
#include "platform/memory.h"

namespace {

using namespace tabulon;

void StartMachine() {
  platform::ResetMachine();
  TextScreen() = TextScreenState{};
  ResetScreenSaveStack();
}

// One poll of the driver's position-and-buttons function, with no queued
// input and no pump (the idle main loop's case).
void BM_MouseButtons(benchmark::State& state) {
  StartMachine();
  for (auto _ : state) benchmark::DoNotOptimize(MouseButtons());
}
BENCHMARK(BM_MouseButtons);

void BM_PushPopScreen(benchmark::State& state) {
  StartMachine();
  for (auto _ : state) {
    PushScreen();
    PopScreen();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PushPopScreen);

void BM_WriteText80(benchmark::State& state) {
  StartMachine();
  const std::string line(80, 'x');
  for (auto _ : state) {
    SetWholeScreenWindow();
    WriteText(line);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_WriteText80);

void BM_Memcpy4000(benchmark::State& state) {
  static std::uint8_t source[platform::kTextPageBytes], destination[platform::kTextPageBytes];
  std::memset(source, 0x20, sizeof source);
  for (auto _ : state) {
    std::memcpy(destination, source, sizeof destination);
    benchmark::DoNotOptimize(destination);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Memcpy4000);

}  // namespace

BENCHMARK_MAIN();
