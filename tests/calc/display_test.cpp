/*
 * Checks how a Real48 becomes right-aligned display text and how that text and the indicator reach
 * their fields. The formatting cases compare returned text directly; the others call the Show
 * functions and read back what the shared g_fields recorded. Since that record outlives a test,
 * ClearFakeFields has to run before each check that reads it.
 */
#include "calc/display.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/calc/fake_fields.h"

namespace tabulon {
namespace {

// Text that is no plain numeral, a leading minus included, silently yields 0, so negative inputs
// go through Negated.
Real48 Number(std::string_view text) { return RealFromText(text).value; }

Real48 Negated(Real48 v) {
  v.bytes[5] ^= 0x80;
  return v;
}

Real48 Sum(std::string_view a, std::string_view b) { return RealAdd(Number(a), Number(b)).value; }
Real48 Quotient(std::string_view a, std::string_view b) { return RealDiv(Number(a), Number(b)).value; }

// Exponent 255 with all 39 fraction bits set: (2 - 2^-39) * 2^126, about 1.7014118346E38.
const Real48 kLargest = Real48::FromWords(0xFFFF, 0xFFFF, 0x7FFF);

struct FormatCase {
  const char* name;
  Real48 value;
  const char* shown;  // the number as it ends the 40-column text
};

TEST(FormatDisplay, RightAlignsTheShortestFixedPointText) {
  const FormatCase cases[] = {
      {"zero", Real48{}, "0."},
      {"whole number", Number("5"), "5."},
      {"integer zeros stay", Number("100"), "100."},
      {"negative", Negated(Number("2")), "-2."},
      {"one decimal", Number("1.5"), "1.5"},
      {"sum of tenths", Sum("0.1", "0.2"), "0.3"},
      {"eleven significant digits", Quotient("100", "3"), "33.333333333"},
      {"ten decimals", Quotient("1", "3"), "0.3333333333"},
      {"rounded up to a whole number", Number("0.99999999999"), "1."},
      {"negative below the last decimal", Negated(Number("0.00000000004")), "-0."},
      {"sixteen zeros", Number("10000000000000000"), "10000000000000000."},
  };
  for (const FormatCase& c : cases) {
    const PString text = FormatDisplay(c.value);
    const std::string shown = c.shown;
    // The subtraction is unsigned, so an expected text longer than kDisplayWidth would wrap to a
    // huge blank count.
    EXPECT_EQ(text.View(), std::string(kDisplayWidth - shown.size(), ' ') + shown) << c.name;
  }
}

TEST(FormatDisplay, LargestValuesFillTheDisplayAndTheNegativeOneOverflowsIt) {
  // 11 significant digits and 28 zeros make 39 characters; the point fills column 40, and a minus
  // sign makes 41.
  const std::string digits = "17014118346" + std::string(28, '0');
  EXPECT_EQ(FormatDisplay(kLargest).View(), digits + ".");
  EXPECT_EQ(FormatDisplay(Negated(kLargest)).View(), "-" + digits + ".");

  ClearFakeFields();
  ShowValue(Negated(kLargest));
  // All 41 characters are sent, but the field keeps the first 40, losing the final point.
  EXPECT_EQ(g_fields.last_display_text.size(), 41u);
  EXPECT_EQ(g_fields.display, "-" + digits);
}

TEST(ShowValue, WritesOnlyTheDisplay) {
  ClearFakeFields();
  ShowValue(Number("42"));
  EXPECT_EQ(g_fields.display, std::string(37, ' ') + "42.");
  EXPECT_EQ(g_fields.display_writes, 1);
  EXPECT_EQ(g_fields.indicator_writes, 0);
}

TEST(ShowIndicator, WritesOneOfThreeTextsAndNothingForOtherStates) {
  const struct {
    std::uint8_t state;
    const char* field;
    int writes;
  } cases[] = {
      {kIndicatorMemory, " M", 1}, {kIndicatorError, " E", 1}, {kIndicatorBlank, "  ", 1},
      {3, "??", 0},                {255, "??", 0},
  };
  for (const auto& c : cases) {
    ClearFakeFields();
    g_fields.indicator = "??";  // any write replaces this
    ShowIndicator(c.state);
    EXPECT_EQ(g_fields.indicator, c.field) << int(c.state);
    EXPECT_EQ(g_fields.indicator_writes, c.writes) << int(c.state);
    EXPECT_EQ(g_fields.display_writes, 0) << int(c.state);
  }
}

// Outputs bound to nothing drop the texts; bound again, they receive them.
TEST(BindFieldOutputs, UnboundOutputsDropTheTexts) {
  ClearFakeFields();
  BindFieldOutputs(nullptr, nullptr);
  ShowValue(Number("42"));
  ShowIndicator(kIndicatorMemory);
  EXPECT_EQ(g_fields.display_writes + g_fields.indicator_writes, 0);
  // No BindFieldOutputs call follows the unbinding: the check below relies on ClearFakeFields to
  // connect the outputs again.
  ClearFakeFields();
  ShowIndicator(kIndicatorMemory);
  EXPECT_EQ(g_fields.indicator, " M");
}

}  // namespace
}  // namespace tabulon
