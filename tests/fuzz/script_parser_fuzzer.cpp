// The script parser on arbitrary bytes: every line is either refused with a
// reason or gives a command whose fields are in their ranges; and executing
// an accepted command that only posts input never fails.
#include <cstdint>
#include <string>
#include <string_view>

#include "host/core/script.h"
#include "platform/input.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "tests/fuzz/fuzz_check.h"

namespace tabulon::fuzz {
namespace {

using host::ScriptCommand;
using host::ScriptVerb;

bool IsCell(int column, int row) {
  return column >= 1 && column <= platform::kScreenColumns && row >= 1 && row <= platform::kScreenRows;
}

// Holds an accepted command to the ranges of its verb. Verbs without a case have no fields
// checked, so a new verb with fields needs a case here.
void CheckCommand(const ScriptCommand& c, std::string_view line) {
  const std::string where = " for '" + std::string(line) + "'";
  switch (c.verb) {
    case ScriptVerb::kMove:
    case ScriptVerb::kClick:
    case ScriptVerb::kRightClick: Check(IsCell(c.column, c.row), "cell out of range" + where); break;
    case ScriptVerb::kDrag:
      Check(IsCell(c.column, c.row) && IsCell(c.column2, c.row2), "drag cell out of range" + where);
      break;
    case ScriptVerb::kDumpRow:
      // Both ends belong to the range, so a dump of one column, with column equal to column2, is
      // valid.
      Check(c.row >= 1 && c.row <= 25 && c.column >= 1 && c.column <= c.column2 && c.column2 <= 80,
            "dump row range" + where);
      break;
    case ScriptVerb::kWait: Check(c.polls >= 1 && c.polls <= 1000000000u, "wait count" + where); break;
    case ScriptVerb::kType:
      for (unsigned char ch : c.text) Check(ch >= 0x20 && ch < 0x7F, "unprintable typed character" + where);
      break;
    // Either code alone may be zero, as an extended key has a scan code and no character; only
    // both zero means no key.
    case ScriptVerb::kKey: Check(c.scan != 0 || c.ch != 0, "key without a code" + where); break;
    default: break;
  }
}

}  // namespace
}  // namespace tabulon::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tabulon;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // The input queue outlives a call and the fuzzer runs many inputs in one process, so it is
  // emptied before and after; otherwise a failure could depend on earlier inputs.
  platform::ResetInput();
  std::size_t start = 0;
  // The comparison is <= so that empty input and the empty line after a final newline are parsed
  // too: for "a" and a newline, start goes 0, 2, 3 and the parser sees "a" and then "".
  while (start <= input.size()) {
    std::size_t end = input.find('\n', start);
    if (end == std::string_view::npos) end = input.size();
    const std::string_view line = input.substr(start, end - start);
    host::ScriptCommand command;
    std::string error;
    if (host::ParseScriptLine(line, command, error)) {
      fuzz::CheckCommand(command, line);
      // Commands that do more than post input are parsed and checked but not executed.
      if (host::PostsInput(command.verb)) {
        fuzz::Check(host::ExecuteScriptCommand(command, error), "executing '" + std::string(line) + "': " + error);
      }
    } else {
      fuzz::Check(!error.empty(), "refused without a reason: '" + std::string(line) + "'");
    }
    // The whole line also goes to the key-name lookup, whether or not it parsed. Its result is
    // ignored; the call only has to survive arbitrary text.
    std::uint8_t scan = 0, ch = 0;
    host::KeyFromName(line, scan, ch);
    start = end + 1;
  }
  platform::ResetInput();
  return 0;
}
