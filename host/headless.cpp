// The headless host: the program runs against a script, with no screen.
//
// The script's pump (host/script.h) feeds the mouse driver and writes the
// dumps to standard output while the program runs. When the program has
// ended, the rows it left on the screen follow on standard output, as the
// PC's screen keeps them after a program ends. The exit status is the
// program's, or 2 after a bad script line or a failed screenshot (the
// program having been ended first, as at the end of the script).
#include <csignal>
#include <signal.h>
#include <cstdio>
#include <string>
#include <utility>

#include "host/frontend.h"
#include "host/host.h"
#include "host/screen_text.h"
#include "host/script.h"
#include "platform/input.h"
#include "platform/machine.h"
#include "platform/mouse.h"
#include "platform/runtime.h"

namespace tabulon::host {
namespace {

// Writing a dump into a closed pipe must fail the dump's line, so that the
// program still ends through its normal end (DISPLAY.SWP removed), instead of
// killing the process with SIGPIPE.
struct IgnoredBrokenPipe {
  IgnoredBrokenPipe() { saved = std::signal(SIGPIPE, SIG_IGN); }
  ~IgnoredBrokenPipe() { std::signal(SIGPIPE, saved); }
  void (*saved)(int) = SIG_DFL;
};

// SIGTERM and SIGHUP end the program through its normal end (DISPLAY.SWP
// removed), and the run then exits with 128 + the signal. The handlers do
// not restart system calls, so a script read waiting on a pipe returns.
volatile std::sig_atomic_t ending_signal = 0;

void OnEndingSignal(int number) {
  if (ending_signal == 0) ending_signal = number;
  platform::RequestProgramEnd();
}

struct EndingSignals {
  static constexpr int kSignals[] = {SIGTERM, SIGHUP};
  struct sigaction saved[2] = {};
  EndingSignals() {
    ending_signal = 0;
    struct sigaction action = {};
    action.sa_handler = OnEndingSignal;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &action, &saved[i]);
  }
  ~EndingSignals() {
    for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &saved[i], nullptr);
  }
};

// Pre: the script's source is open.
int RunOpenedScript(ProgramEntry program, const HostOptions& options) {
  const IgnoredBrokenPipe ignored_broken_pipe;
  const EndingSignals ending_signals;
  // The font matters only to screenshots: without it they fail at their line.
  std::string font_error;
  const bool have_font = LoadStandardFont(font_error);
  platform::ResetMachine();
  SetScriptScreenshotBlocker(have_font ? "" : "cannot draw the screen: " + font_error);
  platform::SetMousePresent(!options.no_mouse);
  platform::SetHeapLimit(options.heap_bytes);
  platform::SetHoldPolls(options.hold_polls);
  platform::SetInputPump(PumpScript);
  const int status = platform::RunProgram(program);
  platform::SetInputPump(nullptr);

  const std::string rest = ScreenEndText();
  std::fwrite(rest.data(), 1, rest.size(), stdout);
  std::fflush(stdout);
  const bool failed = ScriptFailed();
  const std::string failure = ScriptFailure();
  ResetScript();
  if (ending_signal != 0) return 128 + ending_signal;
  if (!failed) return status;
  std::fprintf(stderr, "%s\n", failure.c_str());
  return 2;
}

}  // namespace

int RunHeadless(ProgramEntry program, const HostOptions& options) {
  std::string error;
  if (!OpenScriptFile(options.script, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  return RunOpenedScript(program, options);
}

int RunHeadlessText(ProgramEntry program, const HostOptions& options, std::string script) {
  OpenScriptText(std::move(script));
  return RunOpenedScript(program, options);
}

}  // namespace tabulon::host
