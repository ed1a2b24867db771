// libFuzzer target: the script parser over any bytes. The parser must accept
// or refuse every line without reading outside it, and an accepted command
// must hold values within the screen.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tabulon::host::ScriptVerb;
  tabulon::host::ScriptCommand command;
  std::string error;
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  if (!tabulon::host::ParseScriptLine(line, command, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  const bool cell_used = command.verb == ScriptVerb::kMove || command.verb == ScriptVerb::kClick ||
                         command.verb == ScriptVerb::kRightClick || command.verb == ScriptVerb::kDrag ||
                         command.verb == ScriptVerb::kDumpRow;
  if (cell_used && (command.column < 1 || command.column > 80 || command.row < 1 || command.row > 25)) std::abort();
  return 0;
}
