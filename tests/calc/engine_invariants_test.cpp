// A long random key sequence with a fixed seed; after every key the
// registers, the indicator and the display must agree with each other.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "calc/display.h"
#include "calc/engine.h"
#include "tests/calc/fake_fields.h"

namespace tabulon {
namespace {

// Optional minus, digits, one point, digits not ending in '0'.
bool IsNumberText(const std::string& text) {
  std::size_t i = text.empty() || text[0] != '-' ? 0 : 1;
  const std::size_t digits_start = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  if (i == digits_start || i == text.size() || text[i] != '.') return false;
  ++i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  return i == text.size() && text.back() != '0';
}

void ExpectDisplayIsANumber(const std::string& context) {
  const std::string text(g_fields.last_display_text.View());
  const std::size_t first = text.find_first_not_of(' ');
  ASSERT_NE(first, std::string::npos) << context;
  EXPECT_TRUE(first == 0 || text.size() == kDisplayWidth) << context;
  EXPECT_GE(text.size(), kDisplayWidth) << context;
  EXPECT_TRUE(IsNumberText(text.substr(first))) << context << " '" << text << "'";
}

// Implications are written "not premise || conclusion".
void ExpectEntryWellFormed(const CalculatorRegisters& r, const std::string& context) {
  const std::string_view entry = r.Entry.View();
  const std::size_t point = entry.find('.');
  EXPECT_EQ(entry.find_first_not_of("0123456789."), std::string_view::npos) << context;
  EXPECT_EQ(r.PointFlag, point != std::string_view::npos ? 1 : 0) << context;
  EXPECT_TRUE(point == std::string_view::npos || entry.find('.', point + 1) == std::string_view::npos) << context;
  EXPECT_TRUE(r.EntryFull == 0 || entry.size() == kEntryLimit) << context;
  // Outside the error state every key ends with a conversion, which marks a full entry.
  EXPECT_TRUE(r.ErrorFlag == 1 || entry.size() <= kEntryLimit) << context;
  EXPECT_TRUE(r.ErrorFlag == 1 || r.EntryFull == (entry.size() == kEntryLimit ? 1 : 0)) << context;
}

void ExpectInvariants(const std::string& context) {
  const CalculatorRegisters& r = Registers();
  EXPECT_TRUE(r.PendingOp != kOpNone || r.Operand.IsZero()) << context;
  EXPECT_TRUE(r.MemoryFlag != 0 || r.Memory.IsZero()) << context;
  EXPECT_TRUE(r.ErrorFlag == 0 || r.Operand.IsZero()) << context;
  EXPECT_LE(r.PendingOp, kOpAdd) << context;
  EXPECT_LE(r.MemoryFlag, 1) << context;
  EXPECT_LE(r.ErrorFlag, 1) << context;
  EXPECT_EQ(r.ParsePosition, 0) << context;
  ExpectEntryWellFormed(r, context);
  // The error indicator hides the memory indicator; otherwise it follows the flag.
  const char* indicator = r.ErrorFlag == 1 ? " E" : r.MemoryFlag == 1 ? " M" : "  ";
  EXPECT_EQ(g_fields.indicator, indicator) << context;
  ExpectDisplayIsANumber(context);
  // An open entry is shown as the value of the register it went to.
  if (r.ErrorFlag == 0 && !r.Entry.empty()) {
    const Real48 shown = r.PendingOp == kOpNone ? r.Accumulator : r.Operand;
    EXPECT_EQ(g_fields.last_display_text, FormatDisplay(shown)) << context;
  }
}

TEST(EngineInvariants, HoldAfterEveryKeyOfARandomSequence) {
  ClearFakeFields();
  ResetEngineState();
  ResetCalculator();
  std::mt19937 random(20261222);
  // Mostly keys; now and then a code that names no key.
  std::uniform_int_distribution<int> pick(0, 31);
  int errors_entered = 0;
  std::string recent;
  for (int step = 0; step < 200000; ++step) {
    const int roll = pick(random);
    const std::uint8_t code = static_cast<std::uint8_t>(roll <= 28 ? roll : 29 + roll * 7);
    const bool was_error = Registers().ErrorFlag == 1;
    const FakeFields before = g_fields;
    PressKey(code);
    recent = (recent.size() > 120 ? recent.substr(recent.size() - 120) : recent) + " " + std::to_string(code);
    const std::string context = "step " + std::to_string(step) + ", keys ..." + recent;
    if (was_error && code != 1) {
      ASSERT_EQ(g_fields.display_writes, before.display_writes) << context;
      ASSERT_EQ(g_fields.indicator_writes, before.indicator_writes) << context;
    }
    if (!was_error && Registers().ErrorFlag == 1) ++errors_entered;
    ExpectInvariants(context);
    if (HasFailure()) break;
  }
  EXPECT_GT(errors_entered, 100);  // the sequence must reach the error state often
}

}  // namespace
}  // namespace tabulon
