#include "host/launcher/frontend.h"

#include <cstdio>
#include <new>

#include "host/core/headless.h"
#include "host/core/process.h"
#if defined(__EMSCRIPTEN__)
#include "host/web/page_host.h"
#else
#include "host/terminal/terminal_host.h"
#include "host/vga/screenshot.h"
#include "host/window/window_host.h"
#endif

namespace tabulon::host {
namespace {

enum class HostFlag : unsigned char {
  kScript, kNoMouse, kHeap, kHold, kWindow, kScale, kColors, kCharset, kHelp, kVersion
};

struct HostOptionRecord {
  HostFlag flag;
  ProgramOption option;
  long long default_number;  // shown as "(default N)" after the help; 0: none
};

// The options every program takes; a number's default is HostOptions' own.
//   flag                name          value     help
static constexpr HostOptionRecord kHostOptions[] = {
    {HostFlag::kScript, {"--script", "FILE", "run headless from a script (- for standard input)"}, 0},     // 0
    {HostFlag::kNoMouse, {"--no-mouse", nullptr, "start without a mouse driver"}, 0},                      // 1
    {HostFlag::kHeap, {"--heap", "BYTES", "the program's heap limit"}, platform::kDefaultHeapLimit},       // 2
    {HostFlag::kHold, {"--hold", "N", "driver polls each event is held for, 28 or more"},                  // 3
     platform::kDefaultHoldPolls},
    {HostFlag::kWindow, {"--window", nullptr, "show the screen in a window (with --script too)"}, 0},      // 4
    {HostFlag::kScale, {"--scale", "N", "the window's whole scale factor, 1-16 (default: fit)"}, 0},       // 5
    {HostFlag::kColors, {"--colors", "MODE", "terminal colours: truecolor or 256 (default: detect)"}, 0},  // 6
    {HostFlag::kCharset, {"--charset", "SET", "terminal characters: utf-8 or ascii (default: detect)"}, 0}, // 7
    {HostFlag::kHelp, {"--help", nullptr, "show this help and exit"}, 0},                                  // 8
    {HostFlag::kVersion, {"--version", nullptr, "show the version and exit"}, 0},                          // 9
};
static_assert(sizeof(kHostOptions) / sizeof(kHostOptions[0]) == 10, "one record per host option");

// Bounds of the numeric options.
constexpr long long kMaxHeapBytes = 16L * 1024 * 1024;
constexpr long long kMaxHoldPolls = 1000000;
// A program sees a state only if it lasts through one pass of its main loop:
// the calculator's and the gallery's passes poll the driver up to 27 times
// (the hover tips, the highlight, the check boxes), so a shorter hold lets a
// click's press and release pass unseen. Shorter holds are refused rather
// than dropping clicks.
constexpr long long kMinHoldPolls = 28;
constexpr long long kMaxScale = 16;

// Pre: none. Grammar: decimal digits only (no sign, no blanks), low..high.
bool ParseCount(const std::string& text, long long low, long long high, long long& value) {
  if (text.empty() || text.size() > 12) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value >= low && value <= high;
}

bool SetCount(const std::string& name, const std::string& text, long long low, long long high, long long& value,
              std::string& error) {
  if (ParseCount(text, low, high, value)) return true;
  error = name + " needs a whole number from " + std::to_string(low) + " to " + std::to_string(high) + ", not '" +
          text + "'";
  return false;
}

bool ApplyHostOption(HostFlag flag, const std::string& name, const std::string& value, HostOptions& options,
                     std::string& error) {
  long long number = 0;
  switch (flag) {
    case HostFlag::kScript:
      if (value.empty()) error = "--script needs a file name (- for standard input)";
      options.script = value;
      return !value.empty();
    case HostFlag::kNoMouse: options.no_mouse = true; return true;
    case HostFlag::kWindow: options.window = true; return true;
    case HostFlag::kHeap:
      if (!SetCount(name, value, 1, kMaxHeapBytes, number, error)) return false;
      options.heap_bytes = static_cast<std::size_t>(number);
      return true;
    case HostFlag::kHold:
      if (!SetCount(name, value, kMinHoldPolls, kMaxHoldPolls, number, error)) return false;
      options.hold_polls = static_cast<int>(number);
      return true;
    case HostFlag::kScale:
      if (!SetCount(name, value, 1, kMaxScale, number, error)) return false;
      options.scale = static_cast<int>(number);
      return true;
    case HostFlag::kColors:
      if (value != "truecolor" && value != "256") error = "--colors takes truecolor or 256, not '" + value + "'";
      options.colors = value;
      return error.empty();
    case HostFlag::kCharset:
      if (value != "utf-8" && value != "ascii") error = "--charset takes utf-8 or ascii, not '" + value + "'";
      options.charset = value;
      return error.empty();
    default: return true;
  }
}

// An argument split into its option name and, for "--name=value", the value.
struct SplitArgument {
  std::string name;
  std::string value;
  bool has_value = false;
};

// Pre: none. Grammar: "--name=value" splits at the first '='; anything
// else is a name alone.
SplitArgument Split(const std::string& argument) {
  SplitArgument split;
  const std::size_t equals = argument.find('=');
  if (argument.compare(0, 2, "--") == 0 && equals != std::string::npos) {
    split.name = argument.substr(0, equals);
    split.value = argument.substr(equals + 1);
    split.has_value = true;
  } else {
    split.name = argument;
  }
  return split;
}

const ProgramOption* FindOption(const std::string& name, const ProgramInfo& info, const HostFlag*& flag) {
  for (const HostOptionRecord& record : kHostOptions) {
    if (name == record.option.name) {
      flag = &record.flag;
      return &record.option;
    }
  }
  flag = nullptr;
  for (int i = 0; i < info.option_count; ++i) {
    if (name == info.options[i].name) return &info.options[i];
  }
  return nullptr;
}

// Pre: the argument at `index` is the option `split`. Takes its value from
// "=value" or the next argument; a switch takes none.
bool TakeValue(const ProgramOption& option, const SplitArgument& split, int argc, const char* const* argv,
               int& index, std::string& value, std::string& error) {
  if (!option.value_name) {
    if (split.has_value) error = split.name + " takes no value";
    return !split.has_value;
  }
  if (split.has_value) {
    value = split.value;
    return true;
  }
  if (index + 1 >= argc) {
    error = split.name + " needs a value (" + option.value_name + ")";
    return false;
  }
  value = argv[++index];
  return true;
}

bool AnyArgumentIs(int argc, const char* const* argv, const char* wanted) {
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == wanted) return true;
  }
  return false;
}

// After the options: the program's setup, then the combinations no host runs.
bool FinishPlan(const ProgramInfo& info, const ProgramArguments& arguments, LaunchPlan& plan, std::string& error) {
  if (info.setup && !info.setup(arguments, plan, error)) return false;
  if (!plan.has_script_text) return true;
  std::string names;
  for (std::size_t i = 0; i < arguments.given.size(); ++i) {
    const std::string& name = arguments.given[i].name;
    if (arguments.Value(name) != &arguments.given[i].value) continue;  // named at its last occurrence
    names += (names.empty() ? "" : ", ") + name;
  }
  if (names.empty()) names = "the program's own script";
  if (!plan.options.script.empty()) error = "--script cannot be combined with " + names;
  if (plan.options.window) error = "--window cannot be combined with " + names;
  return error.empty();
}

}  // namespace

const std::string* ProgramArguments::Value(std::string_view name) const {
  for (auto it = given.rbegin(); it != given.rend(); ++it) {
    if (it->name == name) return &it->value;
  }
  return nullptr;
}

CommandLineAction ParseCommandLine(int argc, const char* const* argv, const ProgramInfo& info, LaunchPlan& plan,
                                   std::string& error) {
  if (AnyArgumentIs(argc, argv, "--help")) return CommandLineAction::kHelp;
  if (AnyArgumentIs(argc, argv, "--version")) return CommandLineAction::kVersion;
  if (info.name && *info.name) plan.options.program_name = info.name;
  if (info.title && *info.title) plan.options.title = info.title;
  plan.options.key_map = info.key_map;
  ProgramArguments arguments;
  for (int i = 1; i < argc; ++i) {
    const SplitArgument split = Split(argv[i]);
    const HostFlag* flag = nullptr;
    const ProgramOption* option = FindOption(split.name, info, flag);
    if (!option) {
#if defined(__EMSCRIPTEN__)
      // The page's address parameters are its options: one that names none
      // (a shared link's utm_source or fbclid) is passed over, and the page
      // tells it in its console.
      if (split.name.compare(0, 2, "--") == 0) {
        IgnorePageArgument(split.name);
        continue;
      }
#endif
      error = split.name.compare(0, 1, "-") == 0 ? "unknown option '" + split.name + "'"
                                                 : "unexpected argument '" + split.name + "'";
      return CommandLineAction::kError;
    }
    std::string value;
    if (!TakeValue(*option, split, argc, argv, i, value, error)) return CommandLineAction::kError;
    if (flag && !ApplyHostOption(*flag, split.name, value, plan.options, error)) return CommandLineAction::kError;
    if (!flag) arguments.given.push_back({split.name, value});
  }
  return FinishPlan(info, arguments, plan, error) ? CommandLineAction::kRun : CommandLineAction::kError;
}

std::string UsageText(const ProgramInfo& info) {
  std::string text = std::string("Usage: ") + info.name + " [OPTION]...\n" + info.summary + "\n\nOptions:\n";
  auto add = [&text](const ProgramOption& option, long long default_number) {
    std::string left = std::string("  ") + option.name;
    if (option.value_name) left += std::string(" ") + option.value_name;
    left.resize(left.size() < 20 ? 20 : left.size() + 1, ' ');
    text += left + option.help;
    if (default_number != 0) text += " (default " + std::to_string(default_number) + ")";
    text += "\n";
  };
  for (int i = 0; i < info.option_count; ++i) add(info.options[i], 0);
  for (const HostOptionRecord& record : kHostOptions) add(record.option, record.default_number);
  text += "\nWithout --script the program runs in the terminal, or with --window in a window.\n";
  if (info.notes && *info.notes) text += std::string("\n") + info.notes + "\n";
  return text;
}

int RunPlan(ProgramEntry program, const LaunchPlan& plan) {
#if defined(__EMSCRIPTEN__)
  return RunPage(program, plan.options);  // the page is the only host in the browser
#else
  HostOptions options = plan.options;
  options.write_screenshot = WriteScreenshot;
  if (plan.has_script_text) return RunHeadlessText(program, options, plan.script_text);
  if (options.window) return RunWindow(program, options);
  if (!options.script.empty()) return RunHeadless(program, options);
  return RunTerminal(program, options);
#endif
}

namespace {

int RunCommandLine(int argc, const char* const* argv, const ProgramInfo& info) {
  LaunchPlan plan;
  std::string error;
  switch (ParseCommandLine(argc, argv, info, plan, error)) {
    case CommandLineAction::kHelp:
      if (!WriteStandardOutput(UsageText(info), error)) break;
      return 0;
    case CommandLineAction::kVersion:
      if (!WriteStandardOutput(std::string(info.version_text) + "\n", error)) break;
      return 0;
    case CommandLineAction::kError:
      ReportError(info.name, error);
      std::fprintf(stderr, "Try '%s --help' for the options.\n", info.name);
      return 2;
    case CommandLineAction::kRun:
      if (!info.entry) error = "no program to run";
      if (!info.entry) break;
      return RunPlan(info.entry, plan);
  }
  ReportError(info.name, error);
  return 2;
}

}  // namespace

int HostMain(int argc, const char* const* argv, const ProgramInfo& info) {
  if (!PrepareProcess()) return 2;
  if (!KeepMemoryForTheEnd()) {
    ReportOutOfMemory(info.name);
    return 2;
  }
  // A host allocation that fails outside the program's run (the command
  // line, the set-up, the end text) ends here; inside the run the input
  // pump turns it into a normal end first.
  try {
    return RunCommandLine(argc, argv, info);
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory(info.name);
    return 2;
  }
}

}  // namespace tabulon::host
