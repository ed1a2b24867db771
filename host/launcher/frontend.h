// The front end shared by the programs: the command line, the choice of
// host, and the run.
//
// A program's main hands its ProgramInfo to HostMain. The host options come
// first in the table of options; a program adds its own (ProgramOption) and
// turns them into settings or a script of its own in its ProgramSetup,
// which runs once every option has been read, so options may come in any
// order. Choice of host: a program's own script runs headless; otherwise
// --window the window host (with --script inside it), --script the headless
// host, and nothing the terminal host.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/host.h"

namespace tabulon::host {

struct ProgramOption {
  const char* name;        // "--keys"
  const char* value_name;  // "SEQ"; nullptr for a switch
  const char* help;        // one line for --help
};

// The program's own options as given, in command-line order.
struct ProgramArguments {
  struct Given {
    std::string name;
    std::string value;  // empty for a switch
  };
  std::vector<Given> given;

  // The value of the last occurrence of an option, or nullptr when absent.
  const std::string* Value(std::string_view name) const;
  bool Has(std::string_view name) const { return Value(name) != nullptr; }
};

// What a run does: the host options, and a script held in memory when the
// program builds one from its options (run by the headless host).
struct LaunchPlan {
  HostOptions options;
  bool has_script_text = false;
  std::string script_text;
};

// Applies the program's options to the plan; false with a message refuses
// the command line (exit status 2).
using ProgramSetup = bool (*)(const ProgramArguments& arguments, LaunchPlan& plan, std::string& error);

struct ProgramInfo {
  const char* name = "";          // in messages and the usage line
  const char* title = "";         // the window's title; empty: "Tabulon"
  const char* version_text = "";  // what --version prints (a final newline is added); see VersionText
  const char* summary = "";       // --help's opening lines
  ProgramEntry entry = nullptr;
  const ProgramOption* options = nullptr;  // the program's own options
  int option_count = 0;
  ProgramSetup setup = nullptr;   // may be nullptr
  const KeyMap* key_map = nullptr;  // typed keys worked as clicks (host/core/typed_keys.h); may be nullptr
  const char* notes = "";         // --help's closing lines (the keyboard, ...); may be empty
};

// A version text of two lines, joined when the program is compiled: a text
// built at run time before main (a static std::string) would allocate where
// a failed allocation cannot be reported, only abort. Size is the two
// lengths plus 2 (the newline between them, the terminating zero).
template <std::size_t Size>
struct VersionText {
  char text[Size] = {};
};
template <std::size_t Size>
constexpr VersionText<Size> JoinVersionLines(std::string_view first, std::string_view second) {
  VersionText<Size> joined;
  std::size_t at = 0;
  for (char c : first) joined.text[at++] = c;
  joined.text[at++] = '\n';
  for (char c : second) joined.text[at++] = c;
  joined.text[at] = '\0';  // out of bounds (a compile error) unless Size is right
  return joined;
}

enum class CommandLineAction { kRun, kHelp, kVersion, kError };

// Reads the command line (argv[0] is skipped) into `plan`. --help and
// --version win wherever they stand; otherwise the first bad argument is an
// error with its message in `error`.
CommandLineAction ParseCommandLine(int argc, const char* const* argv, const ProgramInfo& info, LaunchPlan& plan,
                                   std::string& error);

// The text --help prints.
std::string UsageText(const ProgramInfo& info);

// Runs the plan in the host it chooses; returns the exit status.
int RunPlan(ProgramEntry program, const LaunchPlan& plan);

// The whole of a program's main: the process prepared (host/core/process.h),
// then parse, print help, version or an error (standard error, status 2), or
// run. Help or version text that cannot be written is status 2; a host
// allocation that fails is "out of memory" on standard error and status 2.
int HostMain(int argc, const char* const* argv, const ProgramInfo& info);

}  // namespace tabulon::host
