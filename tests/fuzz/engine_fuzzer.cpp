// The calculator engine on arbitrary key sequences, fast: every input byte
// is a key code (byte mod 29; 0 and the off key do nothing here), pressed
// with the display and indicator bound to their labels as in the program.
// After every key the calculator's invariants hold (CheckCalculator: the
// registers' pairs, and a well-formed display text in the label and on the
// screen).
#include <cstdint>
#include <string>

#include "calc/display.h"
#include "calc/engine.h"
#include "calc/program/calculator.h"
#include "platform/runtime.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/reliability/session.h"
#include "toolkit/toolkit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tabulon;
  platform::HeapFreeAll();
  ResetProgram();
  SelectLayer(1);
  CreateLabel(3, 3, PString("  "));
  CreateLabel(5, 3, PString(std::string(kDisplayWidth, ' ')));
  BindDisplayLabels();
  ResetCalculator();
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t code = data[i] % 29;
    PressKey(code == 4 ? 0 : code);  // 4: the off key, which only the main loop acts on
    const std::string failed = reliability::CheckCalculator();
    fuzz::Check(failed.empty(), failed + " after key " + std::to_string(i + 1));
  }
  return 0;
}
