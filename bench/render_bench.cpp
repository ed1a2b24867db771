// The VGA renderer's cost: one full 720 x 400 frame next to a plain memset
// of the same 720 x 400 x 4 bytes, one changed cell row, the per-poll
// capture and comparison the window host makes, and a screenshot's PNG.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/vga_render.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/mouse.h"
#include "platform/registers.h"
#include "platform/video.h"

namespace {

using namespace tabulon;
using host::kScreenHeight;
using host::kScreenWidth;

constexpr std::size_t kPixels = static_cast<std::size_t>(kScreenWidth) * kScreenHeight;

// A busy screen: every cell a different character and attribute, a font
// with every bit pattern, blinking off, the pointer shown.
void BusyMachine() {
  platform::ResetMachine();
  std::uint8_t font[platform::kFontChars][platform::kGlyphRows];
  for (int ch = 0; ch < platform::kFontChars; ++ch)
    for (int row = 0; row < platform::kGlyphRows; ++row) font[ch][row] = static_cast<std::uint8_t>(ch * 7 + row * 31);
  platform::InstallStandardFont(font);
  platform::ResetMachine();
  std::uint8_t* page = platform::ColorTextPage();
  for (std::size_t i = 0; i < platform::kTextPageBytes; i += 2) {
    page[i] = static_cast<std::uint8_t>(i / 2);
    page[i + 1] = static_cast<std::uint8_t>(i * 13 / 2);
  }
  platform::RegisterRecord regs;
  regs.AX = 0x1003;
  platform::Interrupt(0x10, regs);  // BL = 0: bright backgrounds
  regs = platform::RegisterRecord{};
  regs.AX = 1;
  platform::Interrupt(0x33, regs);
}

void BM_RenderFullFrame(benchmark::State& state) {
  BusyMachine();
  host::ScreenState screen;
  host::CaptureScreen(screen);
  std::vector<std::uint32_t> pixels(kPixels);
  for (auto _ : state) {
    host::RenderScreen(screen, host::BlinkPhase{}, pixels.data(), kScreenWidth);
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPixels * 4));
}
BENCHMARK(BM_RenderFullFrame);

void BM_MemsetFrame(benchmark::State& state) {
  std::vector<std::uint32_t> pixels(kPixels);
  int value = 0;
  for (auto _ : state) {
    std::memset(pixels.data(), ++value, kPixels * 4);
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPixels * 4));
}
BENCHMARK(BM_MemsetFrame);

// A click's typical redraw: one cell row.
void BM_RenderOneRow(benchmark::State& state) {
  BusyMachine();
  host::ScreenState screen;
  host::CaptureScreen(screen);
  std::vector<std::uint32_t> pixels(kPixels);
  for (auto _ : state) {
    host::RenderScreen(screen, host::BlinkPhase{}, pixels.data(), kScreenWidth, 1u << 12);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RenderOneRow);

// What every pump call of the window host costs before it decides that
// nothing changed.
void BM_CaptureAndCompare(benchmark::State& state) {
  BusyMachine();
  host::ScreenState shown, current;
  host::CaptureScreen(shown);
  for (auto _ : state) {
    host::CaptureScreen(current);
    benchmark::DoNotOptimize(host::ChangedRows(shown, current));
  }
}
BENCHMARK(BM_CaptureAndCompare);

void BM_WriteScreenshot(benchmark::State& state) {
  BusyMachine();
  const std::string path = "/tmp/tabulon-render-bench-" + std::to_string(getpid()) + ".png";
  std::string error;
  for (auto _ : state) {
    if (!host::WriteScreenshot(path, error)) {
      state.SkipWithError(error.c_str());
      break;
    }
  }
  unlink(path.c_str());
}
BENCHMARK(BM_WriteScreenshot)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
