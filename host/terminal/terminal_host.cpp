// The terminal host: the emulated PC in an xterm-compatible terminal.
//
// The pipeline, once per wait for input (the run core's, run_core.h):
//   the mouse driver finds its queue empty and the run core presents
//   -> the frame (terminal_bridge): the screen capture (screen_capture: the
//      mode's page, font, palette, blink, hardware cursor and pointer)
//      composed into a screen image (terminal_screen), diffed against what
//      the terminal shows (terminal_output), written at once
//   -> the run core's poll() on the terminal and its wake pipe (no timer
//      but a lone Esc's: an idle program costs nothing)
//   -> the bytes decoded (terminal_input) into keys and mouse reports, which
//      are posted to the platform's queue (terminal_bridge); the platform
//      hands them to the program at its own pace.
// The run core (run_core.h) sets up, runs the program and ends it; ending
// signals ask the program to end through its normal end, and the session
// (terminal_session) restores the terminal whichever way the process ends.
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/terminal/terminal_host.h"

#include "host/core/host.h"
#include "host/core/run_core.h"
#include "host/terminal/terminal_bridge.h"
#include "host/terminal/terminal_charset.h"
#include "host/terminal/terminal_input.h"
#include "host/terminal/terminal_session.h"
#include "platform/video.h"

namespace tabulon::host {
namespace {

constexpr int kInputFd = STDIN_FILENO;
constexpr int kOutputFd = STDOUT_FILENO;
constexpr std::size_t kReadBytes = 4096;

struct TerminalHost {
  TerminalBridge bridge;
  TerminalInputReader reader;
  int columns = kScreenColumns, rows = kScreenRows;  // the terminal's size
  bool terminal_gone = false;  // hung up: nothing more is read or written
  std::string frame;
  std::vector<TerminalEvent> early;  // what arrived with the charset's answer, for the first wait
  std::vector<TerminalEvent> events;  // decoded by the last take
};
TerminalHost terminal_host;

std::uint64_t NowMs() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The terminal has gone (EIO, a hang-up): the run ends as after a hang-up.
void TerminalGone() {
  terminal_host.terminal_gone = true;
  EndHostAs(SIGHUP);
}

// Waits until the terminal can take more output; false when the run has
// been asked to end meanwhile (the frame is then dropped: the restore comes
// next) or the terminal has gone.
bool WaitWritable() {
  for (;;) {
    if (HostEndRequested()) return false;
    const short ready = HostWaitFor(SessionOutputFd(), POLLOUT);
    if (ready & (POLLERR | POLLHUP | POLLNVAL)) {
      TerminalGone();
      return false;
    }
    if (ready & POLLOUT) return true;
  }
}

// Writes the whole of `bytes`, waiting for a terminal that is slow to read;
// nothing while the terminal is not the session's (a run that ended while
// stopped gave it back already, and its screen is the shell's).
void WriteOut(const std::string& bytes) {
  if (!SessionActive()) return;
  std::size_t done = 0;
  while (done < bytes.size() && !terminal_host.terminal_gone) {
    const ssize_t n = ::write(SessionOutputFd(), bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      if (HostEndRequested()) return;
    } else if (n < 0 && errno == EAGAIN) {
      if (!WaitWritable()) return;
    } else {
      TerminalGone();
    }
  }
}

void ReadTerminalSize() {
  struct winsize size {};
  if (::ioctl(kOutputFd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    terminal_host.columns = size.ws_col;
    terminal_host.rows = size.ws_row;
  }
  terminal_host.frame.clear();
  PlaceTerminal(terminal_host.bridge, terminal_host.columns, terminal_host.rows, terminal_host.frame);
  WriteOut(terminal_host.frame);
}

// The frame: whatever changed on the emulated screen since the last one.
void PresentFrame() {
  terminal_host.frame.clear();
  BuildFrame(terminal_host.bridge, terminal_host.frame);
  if (terminal_host.bridge.renderer.cursor_shape_set) NoteCursorShapeSet();
  WriteOut(terminal_host.frame);
}

// The answer to the charset question takes effect however late it comes
// (terminal_charset.h); it is no input.
void TakeCursorReports(std::vector<TerminalEvent>& events) {
  const auto report = [](const TerminalEvent& event) { return event.kind == TerminalEvent::Kind::kCursorReport; };
  for (const TerminalEvent& event : events)
    if (report(event)) SetTerminalCharset(terminal_host.bridge, CharsetFromAnswer(event.column));
  events.erase(std::remove_if(events.begin(), events.end(), report), events.end());
}

// The display: after a `bg`, stopped here until `fg`; then the frame.
void Present() {
  AwaitSessionForeground();
  PresentFrame();
}

// Reads what the terminal has sent; false when it has hung up.
bool ReadTerminal(std::vector<TerminalEvent>& events) {
  std::uint8_t bytes[kReadBytes];
  const ssize_t n = ::read(kInputFd, bytes, sizeof(bytes));
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  if (n <= 0) return false;
  FeedTerminalInput(terminal_host.reader, bytes, static_cast<std::size_t>(n), NowMs(), events);
  TakeCursorReports(events);
  return true;
}

// A run that ended while stopped reads nothing more: from the terminal's
// background a read would stop the process again.
bool Reading() { return !terminal_host.terminal_gone && SessionActive(); }

int InputDescriptor() { return Reading() ? kInputFd : -1; }

// The source: a resize or a continue repaints; what the terminal sent is
// decoded, a lone Esc held long enough becomes the key, and it all is posted.
bool TakeInput(bool ready) {
  terminal_host.events.clear();
  terminal_host.events.swap(terminal_host.early);  // what came with the charset's answer
  if (TakeSessionResize()) ReadTerminalSize(), PresentFrame();
  if (ready && Reading() && !ReadTerminal(terminal_host.events)) TerminalGone();
  ExpireTerminalInput(terminal_host.reader, NowMs(), terminal_host.events);
  PostTerminalEvents(terminal_host.bridge, terminal_host.events);
  if (terminal_host.bridge.suspend_asked) SuspendTerminalSession();  // back after `fg`: the resize path repaints
  terminal_host.bridge.suspend_asked = false;
  return !terminal_host.events.empty();
}

// The time until a lone Esc is the key, or a paste left open ends.
int InputDeadline() { return TerminalInputWaitMs(terminal_host.reader, NowMs()); }

// Refuses the run before anything is set up: the run needs a terminal on
// standard input and output that can show the screen, and a colour mode.
bool CheckTerminal(const HostOptions& options, std::string& error) {
  const char* term = std::getenv("TERM");
  if (!::isatty(kInputFd) || !::isatty(kOutputFd)) {
    error = "standard input and output are not a terminal";
  } else if (term == nullptr || *term == '\0' || std::string(term) == "dumb") {
    error = "the terminal (TERM=" + std::string(term ? term : "") + ") cannot show the screen";
  } else {
    terminal_host = TerminalHost{};
    return ChooseColorMode(options.colors, std::getenv("COLORTERM"), terminal_host.bridge.color_mode, error);
  }
  error += ".\nRun it in a terminal, in a window with --window, or without either with --script FILE or --keys.";
  return false;
}

// Asks the terminal whether it decodes UTF-8 and waits a little for the
// answer; until it comes the terminal is sent ASCII. What arrives with it
// is kept for the first wait.
void AskCharset() {
  SetTerminalCharset(terminal_host.bridge, TerminalCharset::kAscii);
  terminal_host.reader.decoder.expect_cursor_report = true;
  WriteOut(CharsetQuestion());
  const std::uint64_t deadline = NowMs() + kCharsetAnswerWaitMs;
  while (terminal_host.reader.decoder.expect_cursor_report && !terminal_host.terminal_gone && !HostEndRequested()) {
    const std::uint64_t now = NowMs();
    if (now >= deadline) break;
    const short ready = HostWaitFor(kInputFd, POLLIN, static_cast<int>(deadline - now));
    if ((ready & (POLLIN | POLLHUP | POLLERR)) && !ReadTerminal(terminal_host.early)) TerminalGone();
  }
}

// --charset, else a UTF-8 locale, else the terminal's answer.
void ChooseCharset(const std::string& option) {
  if (option == "utf-8" || (option.empty() && LocaleIsUtf8())) {
    SetTerminalCharset(terminal_host.bridge, TerminalCharset::kUtf8);
  } else if (option == "ascii") {
    SetTerminalCharset(terminal_host.bridge, TerminalCharset::kAscii);
  } else {
    AskCharset();
  }
}

// Without the standard glyphs every character is still shown by its code;
// only redefined glyphs cannot be recognised.
bool OpenTerminal(const HostOptions& options, const HostStart&, std::string& error) {
  if (!OpenTerminalSession(kInputFd, kOutputFd, error)) return false;
  terminal_host.bridge.bells_seen = platform::Video().bells;
  ChooseCharset(options.charset);
  ReadTerminalSize();
  return true;
}

// kind, needs the font, check, open, close, abandon, display, input, block
constexpr HostAdapter kTerminal = {kTerminalHost,        false,
                                   CheckTerminal,        OpenTerminal,
                                   CloseTerminalSession, AbandonTerminalSession,
                                   {Present, nullptr},   {InputDescriptor, TakeInput, InputDeadline},
                                   nullptr};

}  // namespace

int RunTerminal(ProgramEntry program, const HostOptions& options) { return RunHost(kTerminal, program, options); }

}  // namespace tabulon::host
