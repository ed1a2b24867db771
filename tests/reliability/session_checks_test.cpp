// The session driver's own checks catch what they are there for: a write
// just outside the text page, and display texts that are not well formed.
#include <gtest/gtest.h>

#include "platform/memory.h"
#include "tests/support/scratch_dir.h"
#include "tests/reliability/session.h"

namespace tabulon::reliability {
namespace {

std::uint32_t poke_at = 0;
void Poke() { platform::MemoryBytes()[poke_at] ^= 1; }
bool NoEvents(platform::InputEvent&) { return false; }

TEST(SessionChecks, AWriteOutsideTheTextPageIsFoundAndOneInsideIsNot) {
  support::ScratchDir dir;
  struct {
    std::uint32_t address;
    bool caught;
  } const cases[] = {
      {platform::Linear(0xB800, 4000), true},  // one past the page
      {platform::Linear(0xB000, 0), true},     // the monochrome page
      {platform::Linear(0x0040, 0x50), true},  // BIOS data the BIOS does not keep here
      {platform::Linear(0xB800, 3999), false},
      {platform::Linear(0x1000, 0x10), false},  // the transfer area
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    poke_at = c.address;
    const SessionResult result = RunSession(Poke, NoEvents, SessionOptions{});
    EXPECT_EQ(!result.failure.empty(), c.caught) << result.failure;
  }
}

TEST(SessionChecks, DisplayTexts) {
  const auto field = [](const std::string& number) { return std::string(40 - number.size(), ' ') + number; };
  struct {
    std::string text;
    bool good;
  } const cases[] = {
      {field("0."), true},
      {field("-12.5"), true},
      {field(".5"), true},
      {field("1234567890123456789012345678901234567.89"), true},
      {"-" + std::string(39, '9'), true},  // 41 characters with the point, cut to the field
      {"-" + std::string(38, '9') + "-", false},
      {" -" + std::string(38, '9'), false},
      {field("1.5."), false},
      {field("15"), false},
      {field("--1."), false},
      {field("1.-"), false},
      {field("."), false},
      {field("1 .5"), false},
      {"0." + std::string(38, ' '), false},  // left-aligned
      {field("0.").substr(1), false},        // 39 characters
      {std::string(40, ' '), false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsDisplayText(c.text), c.good) << "'" << c.text << "'";
}

}  // namespace
}  // namespace tabulon::reliability
