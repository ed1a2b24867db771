// The page's JavaScript says what host/web/page_contract.h says: the screen's
// size and the input kinds in page.html, the record's layout in
// page_library.js, and the named keys page.html queues.
#include "host/web/page_contract.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace tabulon::host::page {
namespace {

std::string ReadSource(const std::string& relative) {
  const char* root = std::getenv("TABULON_SOURCE_DIR");
  std::ifstream in(std::string(root ? root : ".") + "/" + relative);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The number after `name = ` in `script`, or -1 when there is none.
long NumberOf(const std::string& script, const std::string& name) {
  std::smatch match;
  if (!std::regex_search(script, match, std::regex("\\b" + name + " = (\\d+)"))) return -1;
  return std::stol(match[1]);
}

TEST(PageContract, ThePageSaysTheSizesAndKindsTheHostDoes) {
  const std::string page = ReadSource("host/web/page.html");
  ASSERT_FALSE(page.empty()) << "host/web/page.html not found (TABULON_SOURCE_DIR)";
  const struct {
    const char* name;
    long value;
  } constants[] = {
      {"kWidth", kWidth}, {"kHeight", kHeight}, {"kColumns", kColumns}, {"kRows", kRows},
      {"kMove", kMove},   {"kButtons", kButtons}, {"kKey", kKey},       {"kPaste", kPaste},
      {"kNamed", kNamed},
  };
  for (const auto& c : constants) EXPECT_EQ(NumberOf(page, c.name), c.value) << c.name;
  EXPECT_NE(page.find("<canvas id=\"screen\" width=\"" + std::to_string(kWidth) + "\" height=\"" +
                      std::to_string(kHeight) + "\""),
            std::string::npos);
}

TEST(PageContract, TheLibraryWritesTheRecordTheHostReads) {
  const std::string library = ReadSource("host/web/page_library.js");
  ASSERT_FALSE(library.empty()) << "host/web/page_library.js not found (TABULON_SOURCE_DIR)";
  const struct {
    const char* field;
    std::size_t at;
  } fields[] = {{"kind", kKindAt}, {"column", kColumnAt}, {"row", kRowAt}, {"buttons", kButtonsAt}};
  for (const auto& f : fields) {
    const std::string at = f.at == 0 ? "record" : "(record + " + std::to_string(f.at) + ")";
    EXPECT_NE(library.find("HEAP32[" + at + " >> 2] = input['" + f.field + "']"), std::string::npos) << f.field;
  }
  const std::string modifiers = "HEAP32[(record + " + std::to_string(kModifiersAt) + ") >> 2] = (input['ctrl'] ? " +
                                std::to_string(kCtrl) + " : 0) | (input['shift'] ? " + std::to_string(kShift) +
                                " : 0)";
  EXPECT_NE(library.find(modifiers), std::string::npos);
  const std::string key = "stringToUTF8(input['key'] || '', record + " + std::to_string(kKeyAt) + ", " +
                          std::to_string(kKeyBytes) + ")";
  EXPECT_NE(library.find(key), std::string::npos);
}

// The page's pattern of named keys, run as the ECMAScript it is: every
// name the host knows passes, and nothing else of more than one character.
TEST(PageContract, ThePageQueuesTheNamedKeysTheHostKnows) {
  const std::string page = ReadSource("host/web/page.html");
  std::smatch match;
  ASSERT_TRUE(std::regex_search(page, match, std::regex("var kNamedKeys = /(.*)/;")));
  const std::regex named(match[1].str(), std::regex::ECMAScript);
  for (const DomKey& key : kDomKeys) EXPECT_TRUE(std::regex_match(key.name, named)) << key.name;
  for (const char* other : {"F13", "F0", "Shift", "Control", "ArrowLeft2", "PrintScreen", "Pause", "Dead"})
    EXPECT_FALSE(std::regex_match(other, named)) << other;
}

}  // namespace
}  // namespace tabulon::host::page
