#include "host/core/script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include "host/core/host.h"
#include "host/core/process.h"
#include "host/core/run_core.h"
#include "host/core/screen_text.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/mouse.h"

namespace tabulon::host {
namespace {

using platform::MouseButton;

bool Printable(unsigned char c) { return c >= 0x20 && c < 0x7F; }

bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char x = a[i] >= 'A' && a[i] <= 'Z' ? char(a[i] - 'A' + 'a') : a[i];
    const char y = b[i] >= 'A' && b[i] <= 'Z' ? char(b[i] - 'A' + 'a') : b[i];
    if (x != y) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Parser

bool Blank(char c) { return c == ' ' || c == '\t'; }

// The words of a line and where each one starts.
struct Words {
  static constexpr int kMax = 6;
  std::string_view word[kMax];
  std::size_t start[kMax] = {};
  int count = 0;
  bool more = false;  // further words beyond kMax
};

// Pre: none. Splits at runs of blanks.
Words SplitWords(std::string_view line) {
  Words words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && Blank(line[i])) ++i;
    if (i == line.size()) break;
    const std::size_t begin = i;
    while (i < line.size() && !Blank(line[i])) ++i;
    if (words.count == Words::kMax) {
      words.more = true;
      break;
    }
    words.word[words.count] = line.substr(begin, i - begin);
    words.start[words.count] = begin;
    ++words.count;
  }
  return words;
}

// Pre: none. Grammar: digits only, at most ten of them.
bool ParseNumber(std::string_view word, long long& value) {
  if (word.empty() || word.size() > 10) return false;
  value = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

std::string Quoted(std::string_view word) { return "'" + std::string(word) + "'"; }

bool ParseBounded(std::string_view word, const char* what, long long low, long long high, int& out,
                  std::string& error) {
  long long value = 0;
  if (!ParseNumber(word, value) || value < low || value > high) {
    error = std::string(what) + " " + Quoted(word) + " is not a number from " + std::to_string(low) +
            " to " + std::to_string(high);
    return false;
  }
  out = static_cast<int>(value);
  return true;
}

bool ParseCell(std::string_view column, std::string_view row, int& c, int& r, std::string& error) {
  return ParseBounded(column, "column", 1, platform::kScreenColumns, c, error) &&
         ParseBounded(row, "row", 1, platform::kScreenRows, r, error);
}

bool ParseButton(std::string_view word, MouseButton& button, std::string& error) {
  if (SameWord(word, "left")) {
    button = MouseButton::kLeft;
  } else if (SameWord(word, "right")) {
    button = MouseButton::kRight;
  } else if (SameWord(word, "middle")) {
    button = MouseButton::kMiddle;
  } else {
    error = "unknown button " + Quoted(word) + " (left, right or middle)";
    return false;
  }
  return true;
}

// The rest of the line after the command word: `type` keeps it as it is
// after its one blank, `screenshot` without surrounding blanks.
std::string_view RestAfterWord(std::string_view line, const Words& words) {
  const std::size_t end = words.start[0] + words.word[0].size();
  return end < line.size() ? line.substr(end + 1) : std::string_view();
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && Blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && Blank(text.back())) text.remove_suffix(1);
  return text;
}

// The first byte of `text` that `allowed` refuses, or -1 when there is none.
int FirstRefused(std::string_view text, bool (*allowed)(unsigned char)) {
  for (char c : text)
    if (!allowed(static_cast<unsigned char>(c))) return static_cast<unsigned char>(c);
  return -1;
}

// Pre: `text` is the rest of the line after "type" and its one blank.
// Grammar: one or more printable ASCII characters.
bool ParseType(std::string_view text, ScriptCommand& command, std::string& error) {
  if (text.empty()) {
    error = "type needs a text";
    return false;
  }
  if (const int refused = FirstRefused(text, Printable); refused >= 0) {
    char code[8];
    std::snprintf(code, sizeof code, "%02Xh", refused);
    error = std::string("no key types the character ") + code;
    return false;
  }
  command.verb = ScriptVerb::kType;
  command.text = std::string(text);
  return true;
}

// Pre: `path` is trimmed. Grammar: one or more characters, no control byte.
bool ParseScreenshot(std::string_view path, ScriptCommand& command, std::string& error) {
  if (path.empty()) {
    error = "screenshot needs a file name";
    return false;
  }
  if (FirstRefused(path, [](unsigned char c) { return c >= 0x20 && c != 0x7F; }) >= 0) {
    error = "the file name holds a control character";
    return false;
  }
  command.verb = ScriptVerb::kScreenshot;
  command.text = std::string(path);
  return true;
}

// Pre: w.word[1] is "row". Grammar: "dump" "row" R C C, the first column
// not right of the last.
bool ParseDumpRow(const Words& w, ScriptCommand& command, std::string& error) {
  if (w.count != 5) {
    error = "dump row needs a row and two columns";
    return false;
  }
  command.verb = ScriptVerb::kDumpRow;
  if (!ParseBounded(w.word[2], "row", 1, platform::kScreenRows, command.row, error) ||
      !ParseBounded(w.word[3], "column", 1, platform::kScreenColumns, command.column, error) ||
      !ParseBounded(w.word[4], "column", 1, platform::kScreenColumns, command.column2, error)) {
    return false;
  }
  if (command.column > command.column2) {
    error = "the first column is right of the last";
    return false;
  }
  return true;
}

// Pre: w.count >= 2 and w.word[0] is "dump".
// Grammar: "dump" ("text" | "cells" | "pointer") | "dump" "row" R C C.
bool ParseDump(const Words& w, ScriptCommand& command, std::string& error) {
  const std::string_view what = w.word[1];
  if (SameWord(what, "row")) return ParseDumpRow(w, command, error);
  const struct {
    const char* word;
    ScriptVerb verb;
  } kinds[] = {{"text", ScriptVerb::kDumpText}, {"cells", ScriptVerb::kDumpCells},
               {"pointer", ScriptVerb::kDumpPointer}};
  for (const auto& kind : kinds) {
    if (SameWord(what, kind.word)) {
      command.verb = kind.verb;
      if (w.count == 2) return true;
      error = "too many words after dump " + std::string(kind.word);
      return false;
    }
  }
  error = "unknown dump " + Quoted(what) + " (text, cells, pointer or row)";
  return false;
}

// The commands of fixed shape: a verb word and its number of arguments.
struct VerbShape {
  const char* word;
  ScriptVerb verb;
  int arguments;
  const char* usage;
};
//   word          verb                      args  usage
static constexpr VerbShape kShapes[] = {
    {"move", ScriptVerb::kMove, 2, "move COLUMN ROW"},                    // 0
    {"click", ScriptVerb::kClick, 2, "click COLUMN ROW"},                 // 1
    {"rclick", ScriptVerb::kRightClick, 2, "rclick COLUMN ROW"},          // 2
    {"drag", ScriptVerb::kDrag, 4, "drag COLUMN ROW COLUMN ROW"},         // 3
    {"press", ScriptVerb::kPress, 1, "press left|right|middle"},          // 4
    {"release", ScriptVerb::kRelease, 1, "release left|right|middle"},    // 5
    {"key", ScriptVerb::kKey, 1, "key NAME"},                             // 6
    {"dump", ScriptVerb::kDumpText, -1, "dump text|cells|pointer|row"},   // 7
    {"wait", ScriptVerb::kWait, 1, "wait POLLS"},                         // 8
};
static_assert(sizeof(kShapes) / sizeof(kShapes[0]) == 9, "every verb with fixed words");

// Pre: w.word[0] is shape.word. Grammar: the verb and its arguments as the
// shape's usage shows.
bool ParseShaped(const VerbShape& shape, const Words& w, ScriptCommand& command, std::string& error) {
  const bool missing = w.count < (shape.arguments >= 0 ? shape.arguments + 1 : 2);
  const bool extra = shape.arguments >= 0 && (w.count > shape.arguments + 1 || w.more);
  if (missing || extra) {
    error = std::string(missing ? "missing words" : "too many words") + ", as in: " + shape.usage;
    return false;
  }
  command.verb = shape.verb;
  switch (shape.verb) {
    case ScriptVerb::kMove:
    case ScriptVerb::kClick:
    case ScriptVerb::kRightClick:
      return ParseCell(w.word[1], w.word[2], command.column, command.row, error);
    case ScriptVerb::kDrag:
      return ParseCell(w.word[1], w.word[2], command.column, command.row, error) &&
             ParseCell(w.word[3], w.word[4], command.column2, command.row2, error);
    case ScriptVerb::kPress:
    case ScriptVerb::kRelease:
      return ParseButton(w.word[1], command.button, error);
    case ScriptVerb::kKey:
      if (KeyFromName(w.word[1], command.scan, command.ch)) return true;
      error = "unknown key " + Quoted(w.word[1]);
      return false;
    case ScriptVerb::kWait: {
      int polls = 0;
      if (!ParseBounded(w.word[1], "wait", 1, 1000000000, polls, error)) return false;
      command.polls = static_cast<std::uint32_t>(polls);
      return true;
    }
    default:
      return ParseDump(w, command, error);
  }
}

}  // namespace

bool ParseScriptLine(std::string_view line, ScriptCommand& command, std::string& error) {
  command = ScriptCommand();
  const Words w = SplitWords(line);
  if (w.count == 0 || w.word[0][0] == '#') return true;
  if (SameWord(w.word[0], "type")) return ParseType(RestAfterWord(line, w), command, error);
  if (SameWord(w.word[0], "screenshot")) {
    return ParseScreenshot(TrimBlanks(RestAfterWord(line, w)), command, error);
  }
  for (const VerbShape& shape : kShapes) {
    if (SameWord(w.word[0], shape.word)) return ParseShaped(shape, w, command, error);
  }
  error = "unknown command " + Quoted(w.word[0]);
  return false;
}

namespace {

// ---------------------------------------------------------------------------
// Executor

struct ScriptState {
  int input = -1;                // the script's descriptor; -1 none
  bool owns_input = false;       // closed at reset (standard input is not)
  std::array<char, 4096> bytes{};  // read from `input`, not yet taken
  std::size_t bytes_read = 0, bytes_taken = 0;
  bool may_read = false;         // `input` is ready: one read will not block
  bool at_end_of_input = false;  // `input` has said its end
  std::string partial;           // the line read so far, up to kMaxScriptLineBytes + 1
  bool line_started = false;     // a byte of the next line has been read
  bool partial_too_long = false;
  bool from_text = false;        // lines from `text` instead of `input`
  std::string text;
  std::size_t text_position = 0;
  int line_number = 0;
  std::FILE* output = nullptr;   // nullptr: standard output
  std::string screenshot_blocker;
  ScreenshotWriter write_screenshot = nullptr;
  bool ended = false;
  bool failed = false;
  std::string failure;
  std::uint64_t wait_until = 0;  // driver poll count a wait lasts until
  std::uint64_t last_pump_polls = ~std::uint64_t(0);  // the poll count at the previous pump call
};

ScriptState script;

// kNotYet: the rest of the line has not arrived; the script's descriptor
// is polled for it.
enum class LineRead { kLine, kNotYet, kEnd, kTooLong, kError };

// The line read so far, complete: a trailing carriage return dropped.
LineRead FinishLine(std::string& line) {
  line = std::move(script.partial);
  const bool too_long = script.partial_too_long;
  script.partial.clear();
  script.partial_too_long = false;
  script.line_started = false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return too_long || line.size() > kMaxScriptLineBytes ? LineRead::kTooLong : LineRead::kLine;
}

// Pre: script.input is open. Takes bytes up to the next newline or the end,
// reading the source at most once, and only when it is ready (a read then
// does not block: the one wait is the run core's); bytes past the limit are
// skipped.
LineRead ReadFileLine(std::string& line) {
  for (;;) {
    if (script.bytes_taken == script.bytes_read) {
      if (script.at_end_of_input) break;
      if (!script.may_read) return LineRead::kNotYet;
      script.may_read = false;
      const ssize_t got = ::read(script.input, script.bytes.data(), script.bytes.size());
      if (got < 0) return errno == EINTR || errno == EAGAIN ? LineRead::kNotYet : LineRead::kError;
      script.bytes_read = static_cast<std::size_t>(got);
      script.bytes_taken = 0;
      script.at_end_of_input = got == 0;
      continue;
    }
    const char c = script.bytes[script.bytes_taken++];
    script.line_started = true;
    if (c == '\n') return FinishLine(line);
    if (script.partial.size() <= kMaxScriptLineBytes) {
      script.partial += c;
    } else {
      script.partial_too_long = true;
    }
  }
  return script.line_started ? FinishLine(line) : LineRead::kEnd;
}

LineRead ReadTextLine(std::string& line) {
  if (script.text_position >= script.text.size()) return LineRead::kEnd;
  std::size_t end = script.text.find('\n', script.text_position);
  if (end == std::string::npos) end = script.text.size();
  line = script.text.substr(script.text_position, end - script.text_position);
  script.text_position = end + 1;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line.size() > kMaxScriptLineBytes ? LineRead::kTooLong : LineRead::kLine;
}

void EndScript() {
  if (script.ended) return;
  script.ended = true;
  platform::RequestProgramEnd();
}

void FailScript(std::string_view reason, std::string_view line) {
  script.failed = true;
  script.failure = EscapedText(std::string(reason) + (line.empty() ? "" : ": " + std::string(line)));
  EndScript();
}

// A dump that cannot be written (a closed pipe, a full disk) fails its line.
bool WriteOutputLine(const std::string& text, std::string& error) {
  std::FILE* out = script.output ? script.output : stdout;
  if (out == stdout && StandardOutputClosedAtStart()) {
    error = "cannot write the dump: standard output was closed";
    return false;
  }
  errno = 0;
  const bool written = WriteWholly(out, text + "\n");
  if (!written) {
    error = std::string("cannot write the dump: ") + (errno ? std::strerror(errno) : "write error");
    std::clearerr(out);
  }
  return written;
}

void PostClick(const ScriptCommand& c, MouseButton button) {
  platform::PostPointerAt(c.column, c.row);
  platform::PostButtonDown(button);
  platform::PostButtonUp(button);
}

void PostDrag(const ScriptCommand& c) {
  platform::PostPointerAt(c.column, c.row);
  platform::PostButtonDown(MouseButton::kLeft);
  platform::PostPointerAt(c.column2, c.row2);
  platform::PostButtonUp(MouseButton::kLeft);
}

void PostText(const std::string& text) {
  for (char c : text) {
    PcKey key;
    if (KeyFromCharacter(static_cast<unsigned char>(c), key)) platform::PostKey(key.scan, key.ch);
  }
}

bool DumpScreen(ScriptVerb verb, std::string& error) {
  for (int row = 1; row <= platform::kScreenRows; ++row) {
    if (!WriteOutputLine(verb == ScriptVerb::kDumpText ? ScreenRowText(row) : ScreenRowCells(row), error)) {
      return false;
    }
  }
  return true;
}

bool DumpPointer(std::string& error) {
  return WriteOutputLine(std::to_string(platform::PointerColumn()) + " " + std::to_string(platform::PointerRow()) +
                             (platform::PointerVisible() ? " shown" : " hidden"),
                         error);
}

bool TakeScreenshot(const std::string& path, std::string& error) {
  if (!script.screenshot_blocker.empty()) {
    error = script.screenshot_blocker;
    return false;
  }
  if (!script.write_screenshot) {
    error = "screenshot " + path + ": this program writes no screenshots";
    return false;
  }
  return script.write_screenshot(path, error);
}


LineRead ReadLine(std::string& line) {
  if (script.from_text) return ReadTextLine(line);
  if (script.input < 0) return LineRead::kEnd;
  return ReadFileLine(line);
}

}  // namespace

namespace {

// Closes the current source and starts counting lines afresh; the output
// and the screenshot blocker stay as they were set.
void CloseSource() {
  if (script.owns_input && script.input >= 0) ::close(script.input);
  std::FILE* const output = script.output;
  std::string blocker = std::move(script.screenshot_blocker);
  const ScreenshotWriter writer = script.write_screenshot;
  script = ScriptState();
  script.output = output;
  script.screenshot_blocker = std::move(blocker);
  script.write_screenshot = writer;
}

}  // namespace

bool OpenScriptFile(const std::string& path, std::string& error) {
  CloseSource();
  if (path == "-") {
    if (StandardInputClosedAtStart()) {
      error = "cannot read the script from standard input: it was closed";
      return false;
    }
    script.input = STDIN_FILENO;
    return true;
  }
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    error = "cannot read the script " + EscapedText(path) + ": it is a directory";
    return false;
  }
  script.input = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (script.input < 0) {
    error = "cannot open the script " + EscapedText(path) + ": " + std::strerror(errno);
    return false;
  }
  script.owns_input = true;
  return true;
}

void OpenScriptText(std::string text) {
  CloseSource();
  script.from_text = true;
  script.text = std::move(text);
}

void SetScriptOutput(std::FILE* output) { script.output = output; }

void SetScriptScreenshots(ScreenshotWriter writer, std::string blocker) {
  script.write_screenshot = writer;
  script.screenshot_blocker = std::move(blocker);
}

bool ExecuteScriptCommand(const ScriptCommand& c, std::string& error) {
  switch (c.verb) {
    case ScriptVerb::kNothing: break;
    case ScriptVerb::kMove: platform::PostPointerAt(c.column, c.row); break;
    case ScriptVerb::kPress: platform::PostButtonDown(c.button); break;
    case ScriptVerb::kRelease: platform::PostButtonUp(c.button); break;
    case ScriptVerb::kClick: PostClick(c, MouseButton::kLeft); break;
    case ScriptVerb::kRightClick: PostClick(c, MouseButton::kRight); break;
    case ScriptVerb::kDrag: PostDrag(c); break;
    case ScriptVerb::kKey: platform::PostKey(c.scan, c.ch); break;
    case ScriptVerb::kType: PostText(c.text); break;
    case ScriptVerb::kDumpText:
    case ScriptVerb::kDumpCells: return DumpScreen(c.verb, error);
    case ScriptVerb::kDumpPointer: return DumpPointer(error);
    case ScriptVerb::kDumpRow: return WriteOutputLine(ScreenRowText(c.row, c.column, c.column2), error);
    case ScriptVerb::kScreenshot: return TakeScreenshot(c.text, error);
    case ScriptVerb::kWait: script.wait_until = platform::Mouse().position_calls + c.polls; break;
  }
  return true;
}

int ScriptDescriptor() {
  return script.ended || script.from_text || script.at_end_of_input ? -1 : script.input;
}

int ScriptDeadlineMs() { return !script.ended && platform::Mouse().position_calls < script.wait_until ? 0 : -1; }

bool TakeScript(bool ready) {
  // A wait counts driver polls; a take with no poll since the last one
  // comes from a program waiting for a key, for which no poll will come.
  const std::uint64_t polls = platform::Mouse().position_calls;
  if (polls == script.last_pump_polls) script.wait_until = 0;
  script.last_pump_polls = polls;
  if (script.ended || polls < script.wait_until) return false;
  if (platform::ProgramEndRequested()) {
    EndScript();
    return false;
  }
  script.may_read = ready;
  std::string line;
  for (;;) {
    const LineRead read = ReadLine(line);
    if (read == LineRead::kNotYet) return false;
    if (read == LineRead::kEnd) break;
    ++script.line_number;
    const std::string where = "script line " + std::to_string(script.line_number);
    if (read == LineRead::kError) {
      FailScript(where + ": cannot read the script: " + std::strerror(errno), "");
      return false;
    }
    if (read == LineRead::kTooLong) {
      FailScript(where + ": the line is longer than " + std::to_string(kMaxScriptLineBytes) + " bytes", "");
      return false;
    }
    ScriptCommand command;
    std::string error;
    if (!ParseScriptLine(line, command, error) || !ExecuteScriptCommand(command, error)) {
      FailScript(where + ": " + error, line);
      return false;
    }
    if (PostsInput(command.verb)) return true;
    if (command.verb == ScriptVerb::kWait) return false;
  }
  EndScript();
  return false;
}

bool ScriptEnded() { return script.ended; }
bool ScriptFailed() { return script.failed; }
const std::string& ScriptFailure() { return script.failure; }

void ResetScript() {
  CloseSource();
  script = ScriptState();
}

bool PostsInput(ScriptVerb verb) {
  switch (verb) {
    case ScriptVerb::kMove:
    case ScriptVerb::kPress:
    case ScriptVerb::kRelease:
    case ScriptVerb::kClick:
    case ScriptVerb::kRightClick:
    case ScriptVerb::kDrag:
    case ScriptVerb::kKey:
    case ScriptVerb::kType:
      return true;
    default:
      return false;
  }
}

}  // namespace tabulon::host
