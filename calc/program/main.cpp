// The tabulon executable: the calculator in the host the command line
// chooses. --keys runs it headless from a script of key clicks built here.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "calc/program/calculator.h"
#include "calc/program/key_map.h"
#include "calc/program/key_script.h"
#include "host/core/process.h"
#include "host/core/typed_keys.h"
#include "host/launcher/frontend.h"

namespace {

using tabulon::host::LaunchPlan;
using tabulon::host::ProgramArguments;
using tabulon::host::ProgramOption;

// The two lines the calculator shows as its information.
constexpr auto kVersionText = tabulon::host::JoinVersionLines<tabulon::kTitleLine.size() + tabulon::kVersionLine.size() + 2>(
    tabulon::kTitleLine, tabulon::kVersionLine);

//  name       value  help
constexpr ProgramOption kOptions[] = {
    {"--keys", "SEQ", "click the keys of SEQ (e.g. \"12.5x4=\"; - reads them from standard input), print the display"},  // 0
    {"--trace", nullptr, "with --keys: print the display after every key"},                                    // 1
};

// The keyboard in the terminal and the window: each key a click on its key.
//   locate                        copy text
const tabulon::host::KeyMap kKeyMap{tabulon::CalculatorKeyCentre, tabulon::DisplayNumberText,
                                    // means                 named keys                 where they are
                                    tabulon::KeyHasMeaning, tabulon::SpokenKeyName, tabulon::SpokenKeyCentre,
                                    // announced                where it is read
                                    tabulon::SpokenDisplayText, tabulon::DisplayEndNow};

// "--keys -": the sequence from standard input, for sequences longer than
// an argument may be.
bool ReadKeysFromInput(std::string& keys, std::string& error) {
  keys.clear();
  if (tabulon::host::StandardInputClosedAtStart()) {
    error = "--keys -: standard input is closed";
    return false;
  }
  char block[4096];
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, stdin)) > 0;) keys.append(block, n);
  if (std::ferror(stdin)) error = std::string("--keys -: cannot read standard input: ") + std::strerror(errno);
  return error.empty();
}

bool SetUpKeys(const ProgramArguments& arguments, LaunchPlan& plan, std::string& error) {
  const std::string* keys = arguments.Value("--keys");
  const bool trace = arguments.Has("--trace");
  if (!keys) {
    if (trace) error = "--trace needs --keys";
    return !trace;
  }
  std::string from_input;
  if (*keys == "-" && !ReadKeysFromInput(from_input, error)) return false;
  if (!tabulon::KeyScriptFromSequence(*keys == "-" ? from_input : *keys, trace, plan.script_text, error))
    return false;
  plan.has_script_text = true;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  tabulon::host::ProgramInfo info;
  info.name = "tabulon";
  info.title = tabulon::kTitleLine.data();
  info.version_text = kVersionText.text;
  info.summary =
      "A mouse-driven pocket calculator on the text screen of an emulated PC.\n"
      "Keys for --keys: 0-9 . = + - x (or *) / C CE BS M+ M- MR MC SQRT % 1/x SQR OFF,\n"
      "and NOKEY for a click that hits no key; keys may be written with blanks between them or\n"
      "without (\"12.5x4=\"); OFF ends the run with the display as it stands.";
  info.entry = tabulon::RunCalculator;
  info.options = kOptions;
  info.option_count = static_cast<int>(sizeof(kOptions) / sizeof(kOptions[0]));
  info.setup = SetUpKeys;
  info.key_map = &kKeyMap;
  info.notes = tabulon::kKeyboardHelp;
  return tabulon::host::HostMain(argc, argv, info);
}
