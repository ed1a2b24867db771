// The colour scheme's defaults and setters, as attribute bytes.
#include "tests/toolkit/toolkit_fixture.h"

namespace tabulon::testing {
namespace {

using ColorsTest = ToolkitTest;

// Starts from a foreground and background unlike most pairs, so a half that SelectColors failed to
// set would show in the result.
std::uint8_t AttributeOf(const ColorPair& pair) {
  SetForeground(0x0F);
  SetBackground(7);  // bit 7 clear, a background set: each pair must override both
  SelectColors(pair);
  return CurrentAttribute();
}

// A foreground of 16 or more sets bit 7 and leaves its low four bits as the text colour; the
// background fills bits 4 to 6.
TEST_F(ColorsTest, DefaultsGiveTheirAttributes) {
  const ColorScheme& s = Colors();
  const struct {
    const char* role;
    const ColorPair& pair;
    std::uint8_t attribute;
  } cases[] = {
      {"WindowBody", s.WindowBody, 0x70},     {"WindowTitle", s.WindowTitle, 0xBF},
      {"RadioMark", s.RadioMark, 0xF0},       {"CheckMark", s.CheckMark, 0xF0},
      {"LabelText", s.LabelText, 0x70},       {"InputText", s.InputText, 0xF0},
      {"ButtonHot", s.ButtonHot, 0x8F},       {"ButtonNormal", s.ButtonNormal, 0x87},
      {"ListSelected", s.ListSelected, 0xBF}, {"ListBody", s.ListBody, 0xF0},
      {"GaugeRest", s.GaugeRest, 0xFF},       {"GaugeBar", s.GaugeBar, 0x8F},
      {"MenuBody", s.MenuBody, 0x87},         {"MenuSelected", s.MenuSelected, 0xF0},
      {"InfoBody", s.InfoBody, 0xD0},         {"TipText", s.TipText, 0xA0},
      {"PagedSelected", s.PagedSelected, 0xBF}, {"PagedBody", s.PagedBody, 0xF0},
  };
  for (const auto& c : cases) EXPECT_EQ(AttributeOf(c.pair), c.attribute) << c.role;
}

TEST_F(ColorsTest, AForegroundBelow16ClearsBit7SetByThePreviousPair) {
  SelectColors(Colors().WindowTitle);
  ASSERT_EQ(CurrentAttribute(), 0xBF);
  SelectColors(Colors().LabelText);
  EXPECT_EQ(CurrentAttribute(), 0x70);
  // Background 11 keeps its low three bits, 3, and foreground 15 leaves bit 7 clear: 0x30 + 0x0F =
  // 0x3F.
  SelectColors(ColorPair{15, 11});
  EXPECT_EQ(CurrentAttribute(), 0x3F) << "background 11 alone is dark cyan";
}

TEST_F(ColorsTest, SettersChangeOnlyTheirRoles) {
  // A copy, so it keeps the old pairs while the setters change the scheme.
  const ColorScheme before = Colors();
  SetLabelColors(16, 7);
  // The first pair is for the hot key, the second for the normal one. 31, 2 gives 0x80 + 0x20 +
  // 0x0F = 0xAF, and 7, 3 gives 0x37.
  SetButtonColors(31, 2, 7, 3);
  SetTipColors(16, 6);
  const ColorScheme& s = Colors();
  EXPECT_EQ(AttributeOf(s.LabelText), 0xF0);
  EXPECT_EQ(AttributeOf(s.ButtonHot), 0xAF);
  EXPECT_EQ(AttributeOf(s.ButtonNormal), 0x37);
  EXPECT_EQ(AttributeOf(s.TipText), 0xE0);
  EXPECT_EQ(AttributeOf(s.WindowBody), AttributeOf(before.WindowBody)) << "the label's source stays";
  EXPECT_EQ(AttributeOf(s.CheckMark), AttributeOf(before.CheckMark));
  // MenuBody and ButtonNormal share the default 0x87, so this would catch a setter that changed
  // both.
  EXPECT_EQ(AttributeOf(s.MenuBody), AttributeOf(before.MenuBody));
}

}  // namespace
}  // namespace tabulon::testing
