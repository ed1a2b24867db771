// Whole-program sessions of the calculator: fuzzer-chosen mouse and key
// events (session_events.h) through the real program entry under the
// headless platform. At every event the session checks the engine's
// invariants, the display field and that nothing outside the text page was
// written (tests/reliability/session.h); at the end the program has ended
// normally (status 0) and DISPLAY.SWP is gone.
#include <cstdint>
#include <vector>

#include "calc/engine.h"
#include "calc/program/calculator.h"
#include "calc/program/key_script.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/session_events.h"

namespace {
// The middle of each key's caption row, where the build places it.
std::vector<tabulon::fuzz::Cell> KeyCells() {
  std::vector<tabulon::fuzz::Cell> cells;
  for (const tabulon::KeyRecord& key : tabulon::kKeys) {
    int column = 0, row = 0;
    tabulon::KeyClickCell(key.code, column, row);
    cells.push_back({column, row});
  }
  return cells;
}
const std::vector<tabulon::fuzz::Cell> kKeyCells = KeyCells();
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tabulon::fuzz::EnterScratchDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 3 * 400) return 0;  // long sessions are the soak's
  tabulon::fuzz::RunFuzzSession(tabulon::RunCalculator, tabulon::reliability::CheckCalculator, kKeyCells.data(),
                                kKeyCells.size(), data, size);
  return 0;
}
