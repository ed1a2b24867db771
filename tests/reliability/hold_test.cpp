// --hold through the real executables: a hold the option accepts never lets
// a click pass unseen. The least hold it takes (named by its refusal of a
// shorter one) gives every program exactly what the default hold gives.
#include <string>

#include <gtest/gtest.h>

#include "tests/reliability/run_program.h"
#include "tests/support/scratch_dir.h"

namespace tabulon::reliability {
namespace {

struct Program {
  const char* binary;
  const char* script;  // clicks on every kind of widget, the display or the last choice dumped after each
};

const Program kPrograms[] = {
    {"tabulon",
     "click 19 6\nclick 34 6\nclick 24 9\nclick 29 15\ndump row 3 1 46\nrclick 50 10\nclick 55 15\ndump text\n"
     "click 10 23\ndrag 20 1 30 4\ndump row 4 1 60\nrclick 50 10\nclick 55 12\nclick 24 12\nclick 39 6\n"
     "dump row 3 1 46\nmove 4 18\nwait 500\ndump text\n"},
    {"tabulon-gallery",
     "click 6 6\ndump row 3 1 60\nclick 15 6\ndump row 3 1 60\nclick 8 9\ndump row 3 1 60\nclick 8 14\n"
     "dump row 3 1 60\nclick 25 10\ndump row 3 1 60\nclick 30 19\nclick 30 19\ndump row 3 1 60\nclick 60 10\n"
     "dump row 3 1 60\nclick 78 23\ndump row 3 1 60\nclick 60 8\ndump row 3 1 60\nclick 12 17\ntype Zq\n"
     "key Enter\ndump row 3 1 60\ndump text\n"},
};

TEST(Hold, TheLeastHoldTheOptionTakesSeesEveryClick) {
  support::ScratchDir dir;
  const ProgramRun refused = RunIn(dir.path(), BuiltProgram("tabulon"), {"--hold", "1", "--keys", "1"});
  ASSERT_EQ(refused.status, 2) << "--hold 1 accepted: " << refused.out;
  const std::size_t from = refused.err.find("from ");
  ASSERT_NE(from, std::string::npos) << refused.err;
  const std::string least = std::to_string(std::stoi(refused.err.substr(from + 5)));
  const std::string shorter = std::to_string(std::stoi(least) - 1);
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(std::string(program.binary) + ", --hold " + least);
    const ProgramRun normal = RunIn(dir.path(), BuiltProgram(program.binary), {}, program.script);
    ASSERT_EQ(normal.status, 0) << normal.err;
    const ProgramRun brief = RunIn(dir.path(), BuiltProgram(program.binary), {"--hold", least}, program.script);
    EXPECT_EQ(brief.status, 0) << brief.err;
    EXPECT_EQ(brief.out, normal.out);
    EXPECT_EQ(RunIn(dir.path(), BuiltProgram(program.binary), {"--hold", shorter}, program.script).status, 2);
  }
}

}  // namespace
}  // namespace tabulon::reliability
