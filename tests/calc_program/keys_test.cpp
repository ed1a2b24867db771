// --keys end to end: sequences of key clicks on the real program and the
// 42-character line they leave on row 3; tracing; refused sequences.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tests/calc_program/tabulon_run.h"
#include "tests/support/scratch_dir.h"

namespace tabulon::testing {
namespace {

struct KeysCase {
  const char* keys;
  const char* indicator;
  const char* number;
};

// Results of the engine's rules reached through the window's buttons.
constexpr KeysCase kKeysCases[] = {
    // keys                    indicator  number
    {"", "  ", "0."},
    {"12.5 x 4 =", "  ", "50."},
    {"5 x 0 + 1 =", "  ", "6."},          // a typed 0 is no second operand
    {"5 x 0 =", "  ", "0."},
    {"5 / 0 =", " E", "5."},
    {"5 / 0 = 7 + 1 =", " E", "5."},      // only C leaves the error state
    {"5 / 0 = C", "  ", "0."},
    {"3 + 4 SQRT", "  ", "2."},
    {"3 + SQRT 1 =", "  ", "2.7320508076"},
    {"200 x 10 %", "  ", "20."},
    {"50 / 200 %", "  ", "25."},
    {"50 + 10 % =", "  ", "50."},
    {"5 M+", " M", "5."},
    {"5 M+ M-", "  ", "5."},
    {"5 M+ C 2 + 3 MR", " M", "5."},
    {"9 BS BS 7", "  ", "7."},
    {"5 = 6", "  ", "56."},
    {"100 / 3 =", "  ", "33.333333333"},
    {"0.1 + 0.2 =", "  ", "0.3"},
    {"2 - 4 =", "  ", "-2."},
    {"100000000 SQR", " E", "10000000000000000."},
    {"2 1/x", "  ", "0.5"},
    {"7 CE 3", "  ", "3."},
    {"1 + NOKEY 2 =", "  ", "3."},
    {"12 * 3 =", "  ", "36."},            // * is x
    {"4 sqrt nokey", "  ", "2."},          // tokens in any case
    {"  6\tx 7 =  ", "  ", "42."},         // blanks and tabs around tokens
    {"12.5x4=", "  ", "50."},             // the keys as typed, without blanks
    {"12.5*4=", "  ", "50."},
    {"12.5X4=", "  ", "50."},
    {"9SQRT+2=", "  ", "5."},             // the longest token: SQRT, not SQR and T
    {"7CE3", "  ", "3."},                 // CE, not C and E
    {"5 OFF", "  ", "5."},                // the display as the off key ended the run
    {"2x3=OFF 9", "  ", "6."},
};

TEST(Keys, SequencesGiveTheEnginesResultsOnRowThree) {
  for (const KeysCase& c : kKeysCases) {
    SCOPED_TRACE(c.keys);
    const TabulonRun run = RunTabulon({"--keys", c.keys});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, DisplayLine(c.indicator, c.number) + "\n");
    EXPECT_FALSE(run.swap_left);
  }
}

TEST(Keys, TraceShowsTheLineAfterEveryKeyTypedRunsIncluded) {
  const TabulonRun run = RunTabulon({"--trace", "--keys", "1.5 x 2 ="});
  EXPECT_EQ(run.status, 0);
  const std::vector<std::string> expected = {
      DisplayLine("  ", "1."), DisplayLine("  ", "1."), DisplayLine("  ", "1.5"),
      DisplayLine("  ", "1.5"), DisplayLine("  ", "2."), DisplayLine("  ", "3."),
  };
  EXPECT_EQ(Lines(run.out), expected);
}

// The off key converts the open entry and ends the program at once: the
// keys after it are never clicked and no later line is printed.
TEST(Keys, OffEndsTheProgramWhereItStands) {
  const TabulonRun run = RunTabulon({"--keys", "5 OFF 6", "--trace"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(Lines(run.out), std::vector<std::string>{DisplayLine("  ", "5.")});
  EXPECT_FALSE(run.swap_left);
}

// "--keys -": the sequence from standard input, longer than an argument
// may be (the kernel takes 128 KiB at most).
TEST(Keys, ADashReadsTheKeysFromStandardInput) {
  const support::ScratchDir scratch(support::ScratchDir::kStayOut);
  const std::filesystem::path& dir = scratch.path();
  std::ofstream(dir / "keys.txt") << "2x" << std::string(140000, ' ') << "\n21=\n";
  const reliability::ProgramRun run = reliability::RunIn(dir, TabulonBinary(), {"--keys", "-"}, "", [] {
    if (!std::freopen("keys.txt", "r", stdin)) ::_exit(125);
  });
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, DisplayLine("  ", "42.") + "\n");
}

struct RefusedCase {
  std::vector<std::string> args;
  const char* message;  // part of the error on standard error
};

TEST(Keys, BadSequencesAndCombinationsAreRefusedWithStatusTwo) {
  const RefusedCase cases[] = {
      {{"--keys", "1 + FOO ="}, "unknown key 'FOO'"},
      {{"--keys", "1 2,5"}, "unknown key '2,5'"},
      {{"--keys", "M*"}, "unknown key 'M*'"},
      {{"--keys", "1 \x01\xff"}, "unknown key '?" "?'"},
      {{"--trace"}, "--trace needs --keys"},
      {{"--keys", "1", "--script", "x.txt"}, "--script cannot be combined"},
      {{"--keys"}, "--keys needs a value"},
      {{"--colour"}, "unknown option '--colour'"},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.message);
    const TabulonRun run = RunTabulon(c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_FALSE(run.swap_left);
  }
}

TEST(Keys, HelpAndVersionWinWhereverTheyStand) {
  const TabulonRun help = RunTabulon({"--keys", "FOO", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--keys SEQ"), std::string::npos);
  EXPECT_NE(help.out.find("--trace"), std::string::npos);
  const TabulonRun version = RunTabulon({"--version", "--bogus"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("Tabulon\nVersion 1.0.0298", 0), 0u) << version.out;
}

}  // namespace
}  // namespace tabulon::testing
