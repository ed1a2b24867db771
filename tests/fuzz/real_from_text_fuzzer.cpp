// RealFromText on arbitrary bytes. Checked: the position is 0 (a number) or
// the 1-based place of a character of the text, one past the end at most
// (a text that ends too early); a refused text gives the all-zero value;
// every zero is six zero bytes; the length-byte form agrees with the view
// form for texts it can hold; and a number's own fixed-point text reads
// back as a number.
#include <cstdint>
#include <string>
#include <string_view>

#include "real48/real48.h"
#include "tests/fuzz/fuzz_check.h"

namespace tabulon::fuzz {
namespace {

bool AllZero(const Real48& r) {
  for (std::uint8_t b : r.bytes)
    if (b != 0) return false;
  return true;
}

void CheckParse(std::string_view text, const RealTextValue& v) {
  const std::string shown = "'" + std::string(text.substr(0, 60)) + "'";
  Check(v.position <= text.size() + 1, "position " + std::to_string(v.position) + " for " + shown);
  if (v.position != 0) Check(AllZero(v.value), "a refused text has a value: " + shown);
  if (v.value.IsZero()) Check(AllZero(v.value), "a zero with fraction bytes: " + shown);
}

}  // namespace
}  // namespace tabulon::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tabulon;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const RealTextValue v = RealFromText(text);
  fuzz::CheckParse(text, v);
  if (size <= 255) {
    const RealTextValue p = RealFromText(PString(text));
    fuzz::Check(p.position == v.position && p.value == v.value, "the length-byte form differs");
  }
  if (v.position == 0) {
    const PString fixed = RealToFixedText(v.value, 11);
    const RealTextValue back = RealFromText(fixed.View());
    fuzz::Check(back.position == 0, "its own text '" + fixed.Str() + "' is no number");
  }
  return 0;
}
