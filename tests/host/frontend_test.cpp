/*
 * Checks the launcher's front end through a made-up program, demo, with two options of its own.
 * Parse puts the program name before the arguments and hands them to ParseCommandLine with
 * DemoInfo, whose setup turns the program's options into a script in the plan. The tests then
 * compare the chosen action, the plan and the error text. The usage text and HostMain's output and
 * exit status are checked directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/launcher/frontend.h"

namespace tabulon::host {
namespace {

// A program with two options of its own: --keys SEQ becomes a script of
// clicks held in memory, --trace changes it; "--keys bad" is refused.
constexpr ProgramOption kDemoOptions[] = {
    {"--keys", "SEQ", "click the given cells"},
    {"--trace", nullptr, "dump after every click"},
};

// Without --keys the plan stays as it was, so --trace alone changes nothing. With --trace and
// --keys "3 4" the script is "click 3 4", then "dump text", a line each. Returning false with the
// error set makes the parse end in kError.
bool DemoSetup(const ProgramArguments& arguments, LaunchPlan& plan, std::string& error) {
  const std::string* keys = arguments.Value("--keys");
  if (!keys) return true;
  if (*keys == "bad") {
    error = "unknown key token 'bad'";
    return false;
  }
  plan.has_script_text = true;
  plan.script_text = "click " + *keys + (arguments.Has("--trace") ? "\ndump text\n" : "\n");
  return true;
}

// No entry is set, so this program can be parsed and described but a test must not let HostMain
// get as far as running it. The option count has to match kDemoOptions.
ProgramInfo DemoInfo() {
  ProgramInfo info;
  info.name = "demo";
  info.version_text = "Demo\nVersion 1.2";
  info.summary = "A demonstration.";
  info.options = kDemoOptions;
  info.option_count = 2;
  info.setup = DemoSetup;
  return info;
}

// The vector is taken by value because the program name is inserted at its front. No null pointer
// follows the last argument, so the count alone bounds the list.
CommandLineAction Parse(std::vector<const char*> args, LaunchPlan& plan, std::string& error) {
  args.insert(args.begin(), "demo");
  return ParseCommandLine(static_cast<int>(args.size()), args.data(), DemoInfo(), plan, error);
}

TEST(ParseCommandLine, ReadsHostOptionsInAnyOrder) {
  LaunchPlan plan;
  std::string error;
  // Values are given both ways here, joined with = and as the next argument.
  ASSERT_EQ(Parse({"--heap", "4096", "--no-mouse", "--script=run.txt", "--hold", "70", "--window", "--scale", "3",
                   "--colors", "256", "--charset", "ascii"},
                  plan, error),
            CommandLineAction::kRun)
      << error;
  EXPECT_EQ(plan.options.heap_bytes, 4096u);
  EXPECT_TRUE(plan.options.no_mouse);
  EXPECT_EQ(plan.options.script, "run.txt");
  EXPECT_EQ(plan.options.hold_polls, 70);
  EXPECT_TRUE(plan.options.window);
  EXPECT_EQ(plan.options.scale, 3);
  EXPECT_EQ(plan.options.colors, "256");
  EXPECT_EQ(plan.options.charset, "ascii");
  EXPECT_FALSE(plan.has_script_text);

  LaunchPlan defaults;
  ASSERT_EQ(Parse({}, defaults, error), CommandLineAction::kRun);
  // This is 655360, the default that the usage text below must name.
  EXPECT_EQ(defaults.options.heap_bytes, 640u * 1024);
  EXPECT_EQ(defaults.options.hold_polls, 64);
  EXPECT_TRUE(defaults.options.script.empty());
  EXPECT_FALSE(defaults.options.no_mouse || defaults.options.window);
}

TEST(ParseCommandLine, HelpAndVersionWinWherever) {
  // Two rows put a bad argument before the option that wins, so a parser that stopped at the first
  // error would fail them. When both are given, --help beats --version even if it comes second.
  const struct {
    std::vector<const char*> args;
    CommandLineAction action;
  } cases[] = {
      {{"--help"}, CommandLineAction::kHelp},
      {{"--heap", "x", "--help"}, CommandLineAction::kHelp},
      {{"--version", "--help"}, CommandLineAction::kHelp},
      {{"--version"}, CommandLineAction::kVersion},
      {{"--bogus", "--version"}, CommandLineAction::kVersion},
  };
  for (const auto& c : cases) {
    LaunchPlan plan;
    std::string error;
    EXPECT_EQ(Parse(c.args, plan, error), c.action) << c.args.size();
  }
}

TEST(ParseCommandLine, RefusesBadArgumentsClearly) {
  // Each message is searched for within the error, so a row may give only the telling part, such
  // as "not '-5'". The number rows sit just outside the limits (16777217, 27, 17) or are no plain
  // number, like "12k". "--heap" at the end lacks a value, while "--heap=" has an empty one, and
  // the two errors differ. In the last row the clashing options are named in command line order,
  // not in the order of kDemoOptions.
  const struct {
    std::vector<const char*> args;
    const char* message;
  } cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"stray"}, "unexpected argument 'stray'"},
      {{"--script"}, "--script needs a value (FILE)"},
      {{"--script="}, "--script needs a file name"},
      {{"--heap"}, "--heap needs a value (BYTES)"},
      {{"--heap", "0"}, "--heap needs a whole number from 1 to 16777216, not '0'"},
      {{"--heap", "-5"}, "not '-5'"},
      {{"--heap", "16777217"}, "not '16777217'"},
      {{"--heap", "12k"}, "not '12k'"},
      {{"--heap", "99999999999999999999999"}, "not '99999999999999999999999'"},
      {{"--heap="}, "not ''"},
      {{"--hold", "0"}, "--hold needs a whole number from 28 to 1000000"},
      {{"--hold", "27"}, "--hold needs a whole number from 28 to 1000000"},
      {{"--scale", "17"}, "--scale needs a whole number from 1 to 16"},
      {{"--colors", "16"}, "--colors takes truecolor or 256, not '16'"},
      {{"--charset", "latin1"}, "--charset takes utf-8 or ascii, not 'latin1'"},
      {{"--no-mouse=yes"}, "--no-mouse takes no value"},
      {{"--keys"}, "--keys needs a value (SEQ)"},
      {{"--keys", "bad"}, "unknown key token 'bad'"},
      {{"--keys", "1 1", "--script", "s.txt"}, "--script cannot be combined with --keys"},
      {{"--trace", "--window", "--keys=1 1"}, "--window cannot be combined with --trace, --keys"},
  };
  for (const auto& c : cases) {
    LaunchPlan plan;
    std::string error;
    EXPECT_EQ(Parse(c.args, plan, error), CommandLineAction::kError) << c.message;
    EXPECT_NE(error.find(c.message), std::string::npos) << "wanted '" << c.message << "', got '" << error << "'";
  }
}

TEST(ParseCommandLine, HandsProgramOptionsToItsSetupAfterAllOptions) {
  LaunchPlan plan;
  std::string error;
  // --trace stands before --keys, yet both must show in the script, so the setup has to see the
  // complete set of options.
  ASSERT_EQ(Parse({"--trace", "--no-mouse", "--keys", "3 4"}, plan, error), CommandLineAction::kRun) << error;
  EXPECT_TRUE(plan.has_script_text);
  EXPECT_EQ(plan.script_text, "click 3 4\ndump text\n");
  EXPECT_TRUE(plan.options.no_mouse);

  LaunchPlan last_wins;
  // A repeated option replaces the earlier value, whichever way each was written.
  ASSERT_EQ(Parse({"--keys", "1 1", "--keys=5 6"}, last_wins, error), CommandLineAction::kRun) << error;
  EXPECT_EQ(last_wins.script_text, "click 5 6\n");

  // A value is taken as it stands, even when it looks like an option.
  LaunchPlan dashed;
  ASSERT_EQ(Parse({"--script", "--no-mouse"}, dashed, error), CommandLineAction::kRun) << error;
  EXPECT_EQ(dashed.options.script, "--no-mouse");
  // The word was used up as the file name, so it must not also count as the option.
  EXPECT_FALSE(dashed.options.no_mouse);
}

TEST(UsageText, ListsTheProgramsOptionsAndTheHostOptions) {
  const std::string usage = UsageText(DemoInfo());
  // Searching backwards from position 0 can match only at the start, so this tests the opening of
  // the text.
  EXPECT_EQ(usage.rfind("Usage: demo [OPTION]...\nA demonstration.\n", 0), 0u) << usage;
  // Entries that end in spaces pin only the option's name and the column where its description
  // starts, 20 characters in. The others pin the whole line.
  for (const char* line : {"  --keys SEQ        click the given cells\n", "  --trace           dump after every click\n",
                           "  --script FILE     run headless from a script (- for standard input)\n",
                           "  --heap BYTES      the program's heap limit (default 655360)\n",
                           "  --no-mouse        ",
                           "  --hold N          driver polls each event is held for, 28 or more (default 64)\n",
                           "  --window          ", "  --scale N         ", "  --colors MODE     ", "  --charset SET     ",
                           "  --help            ", "  --version         "}) {
    EXPECT_NE(usage.find(line), std::string::npos) << line << " in:\n" << usage;
  }
}

TEST(HostMain, PrintsVersionAndErrorsWithTheirStatus) {
  const ProgramInfo info = DemoInfo();
  const char* version[] = {"demo", "--version"};
  testing::internal::CaptureStdout();
  // The version text has no final newline of its own, so the output must gain one.
  EXPECT_EQ(HostMain(2, version, info), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Demo\nVersion 1.2\n");

  const char* bad[] = {"demo", "--heap", "lots"};
  // Both streams are captured to show that an error leaves standard output empty. Each capture
  // lasts until its text is fetched, so every start needs its matching fetch.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(HostMain(3, bad, info), 2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "demo: --heap needs a whole number from 1 to 16777216, not 'lots'\nTry 'demo --help' for the options.\n");
}

}  // namespace
}  // namespace tabulon::host
