// Whole-program sessions of the gallery: fuzzer-chosen mouse and key events
// (session_events.h) through the real program entry under the headless
// platform, keys reaching the input lines while one is edited. At every
// event the session checks the widgets' result values and states and that
// nothing outside the text page was written (tests/reliability/session.h);
// at the end the program has ended normally (status 0) and DISPLAY.SWP is
// gone.
#include <cstdint>

#include "gallery/gallery.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/session_events.h"

namespace {
// Where the build places the widgets: push buttons, check boxes, radio
// buttons, input lines (start and inside), list items, the gauges' ends and
// bars, the paged list's rows and page turners, the window's title.
constexpr tabulon::fuzz::Cell kHotCells[] = {
    {4, 6},   {13, 6},  {22, 6},  {4, 9},   {4, 10},  {4, 12},  {4, 13},  {4, 14},  {12, 16}, {30, 16},
    {12, 17}, {12, 18}, {40, 18}, {26, 10}, {26, 12}, {26, 14}, {10, 20}, {31, 20}, {20, 20}, {10, 22},
    {31, 22}, {60, 5},  {60, 10}, {52, 23}, {78, 23}, {65, 23}, {30, 1},
};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tabulon::fuzz::EnterScratchDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 3 * 400) return 0;  // long sessions are the soak's
  tabulon::fuzz::RunFuzzSession(tabulon::RunGallery, tabulon::reliability::CheckGallery, kHotCells,
                                sizeof kHotCells / sizeof kHotCells[0], data, size);
  return 0;
}
