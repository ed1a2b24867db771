// The tabulon executable: the calculator in the host the command line
// chooses. --keys runs it headless from a script of key clicks built here.
#include <string>

#include "calc/program/calculator.h"
#include "calc/program/key_map.h"
#include "calc/program/key_script.h"
#include "host/core/typed_keys.h"
#include "host/launcher/frontend.h"

namespace {

using tabulon::host::LaunchPlan;
using tabulon::host::ProgramArguments;
using tabulon::host::ProgramOption;

// The two lines the calculator shows as its information.
const std::string kVersionText = std::string(tabulon::kTitleLine) + "\n" + std::string(tabulon::kVersionLine);

//  name       value  help
constexpr ProgramOption kOptions[] = {
    {"--keys", "SEQ", "click the keys of SEQ (blank-separated, e.g. \"12.5 x 4 =\") and print the display"},  // 0
    {"--trace", nullptr, "with --keys: print the display after every key"},                                    // 1
};

// The keyboard in the terminal and the window: each key a click on its key.
const tabulon::host::KeyMap kKeyMap{tabulon::CalculatorKeyCentre, tabulon::DisplayNumberText};

bool SetUpKeys(const ProgramArguments& arguments, LaunchPlan& plan, std::string& error) {
  const std::string* keys = arguments.Value("--keys");
  const bool trace = arguments.Has("--trace");
  if (!keys) {
    if (trace) error = "--trace needs --keys";
    return !trace;
  }
  if (!tabulon::KeyScriptFromSequence(*keys, trace, plan.script_text, error)) return false;
  plan.has_script_text = true;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  tabulon::host::ProgramInfo info;
  info.name = "tabulon";
  info.title = tabulon::kTitleLine.data();
  info.version_text = kVersionText.c_str();
  info.summary =
      "A mouse-driven pocket calculator on the text screen of an emulated PC.\n"
      "Keys for --keys: 0-9 . = + - x (or *) / C CE BS M+ M- MR MC SQRT % 1/x SQR OFF,\n"
      "and NOKEY for a click that hits no key; a run of digits and points is typed key by key.";
  info.entry = tabulon::RunCalculator;
  info.options = kOptions;
  info.option_count = static_cast<int>(sizeof(kOptions) / sizeof(kOptions[0]));
  info.setup = SetUpKeys;
  info.key_map = &kKeyMap;
  info.notes = tabulon::kKeyboardHelp;
  return tabulon::host::HostMain(argc, argv, info);
}
