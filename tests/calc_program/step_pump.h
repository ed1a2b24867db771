// A host for in-process runs of the calculator whose steps look into the
// emulated PC between inputs: the platform calls the pump whenever the
// program has used up the input so far; the pump runs the next step, and
// with no step left it ends the program.
#pragma once

#include <deque>
#include <functional>
#include <utility>

#include "platform/input.h"

namespace tabulon::testing {

inline std::deque<std::function<void()>>& Steps() {
  static std::deque<std::function<void()>> steps;
  return steps;
}

inline void StepPump(bool) {
  if (Steps().empty()) {
    platform::RequestProgramEnd();
    return;
  }
  std::function<void()> step = std::move(Steps().front());
  Steps().pop_front();
  step();
}

}  // namespace tabulon::testing
