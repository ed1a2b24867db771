// Whole-program sessions of the calculator: fuzzer-chosen mouse and key
// events (session_events.h) through the real program entry under the
// headless platform. At every event the session checks the engine's
// invariants, the display field and that nothing outside the text page was
// written (tests/reliability/session.h); at the end the program has ended
// normally (status 0) and DISPLAY.SWP is gone.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "calc/engine.h"
#include "calc/program/calculator.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/session_events.h"

namespace {
std::filesystem::path scratch;

// The middle of each key's caption row, where the build places it.
std::vector<tabulon::fuzz::Cell> KeyCells() {
  std::vector<tabulon::fuzz::Cell> cells;
  for (const tabulon::KeyRecord& key : tabulon::kKeys) cells.push_back({key.column + 2, key.row + 1});
  return cells;
}
const std::vector<tabulon::fuzz::Cell> kKeyCells = KeyCells();
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/tabulon-calc-fuzz-XXXXXX";
  tabulon::fuzz::Check(::mkdtemp(pattern) != nullptr && ::chdir(pattern) == 0, "no scratch directory");
  scratch = pattern;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tabulon;
  if (size > 3 * 400) return 0;  // long sessions are the soak's
  reliability::SessionOptions options = fuzz::SessionOptionsFrom(data, size);
  fuzz::UseFuzzEvents(data, size, kKeyCells.data(), kKeyCells.size());
  options.check = reliability::CheckCalculator;
  const reliability::SessionResult r = reliability::RunSession(RunCalculator, fuzz::NextFuzzEvent, options);
  fuzz::Check(r.failure.empty(), r.failure);
  fuzz::Check(r.exit_status == 0, "exit status " + std::to_string(r.exit_status) + ": " + r.end_text);
  fuzz::Check(!r.swap_file_left, "DISPLAY.SWP left after a normal end");
  return 0;
}
