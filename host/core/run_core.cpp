// The run every host shares: set-up, the pump, the signals, the end text and
// the exit status (run_core.h).
//
// Signals: one handler for every ending signal, installed without
// SA_RESTART so that blocking calls return with EINTR. Its first call notes
// the signal, asks the program to end and writes a byte into the wake pipe,
// which the one wait watches (a signal that lands just before a wait
// interrupts nothing); a later one only calls the adapter's `abandon`, if it
// has one.
#include "host/core/run_core.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "host/core/cp437.h"
#include "host/core/pc_keys.h"
#include "host/core/process.h"
#include "host/core/script.h"
#include "host/core/typed_keys.h"
#include "platform/input.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/mouse.h"
#include "platform/runtime.h"

namespace tabulon::host {
namespace {

constexpr std::uint8_t kEveryHost = kHeadlessHost | kTerminalHost | kWindowHost;

enum class SignalUse : std::uint8_t {
  kEnds,     // the program ends through its normal end; status 128 + the signal
  kIgnored,  // the call that raised it fails instead (a dump into a closed pipe)
};

struct SignalRow {
  int number;
  SignalUse use;
  std::uint8_t hosts;  // HostKind bits of the hosts that take it over
};

// The signals a run takes over while it lasts: every signal whose default
// would end the process without the program's normal end (DISPLAY.SWP left,
// the terminal raw) ends it through that end instead, the real-time signals
// too (TakeSignals, as their numbers are known only at run time); a
// CPU-time limit (SIGXCPU) too, before its hard limit kills. SIGPIPE is
// ignored where standard output may be a pipe, so that the write fails
// instead; SIGXFSZ is ignored for the whole process (host/core/process.h).
// Not here: the faults of the program's own execution (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP), after which it cannot go on to
// its end: the terminal's session restores the terminal and lets them kill.
//   signal     use                 hosts
constexpr SignalRow kSignals[] = {
    {SIGTERM, SignalUse::kEnds, kEveryHost},                     // 0
    {SIGHUP, SignalUse::kEnds, kEveryHost},                      // 1
    {SIGINT, SignalUse::kEnds, kEveryHost},                      // 2
    {SIGQUIT, SignalUse::kEnds, kEveryHost},                     // 3
    {SIGUSR1, SignalUse::kEnds, kEveryHost},                     // 4
    {SIGUSR2, SignalUse::kEnds, kEveryHost},                     // 5
    {SIGALRM, SignalUse::kEnds, kEveryHost},                     // 6
    {SIGVTALRM, SignalUse::kEnds, kEveryHost},                   // 7
    {SIGPROF, SignalUse::kEnds, kEveryHost},                     // 8
    {SIGXCPU, SignalUse::kEnds, kEveryHost},                     // 9
    {SIGIO, SignalUse::kEnds, kEveryHost},                       // 10 (SIGPOLL)
    {SIGPWR, SignalUse::kEnds, kEveryHost},                      // 11
    {SIGSTKFLT, SignalUse::kEnds, kEveryHost},                   // 12
    {SIGPIPE, SignalUse::kIgnored, kHeadlessHost | kWindowHost}, // 13
};

// Polls the program may make with nothing new before the run core waits for
// input: with the hold of the last event (64 polls by default) before them,
// several passes of a main loop (the calculator's takes about two dozen), so
// that what a pass draws after the last event, such as the key under the
// pointer lit at the start, is on the screen before the host sleeps. Each
// poll of a settling program costs CPU time: with 256 (a hold and four
// times this) a hovering mouse, 100 moves a second, cost a third more.
constexpr int kSettlePolls = 64;
// While it settles the run core presents and takes input only every so many
// polls: a poll of the program costs far less than a frame. With the settle
// as short as this, once at its start.
constexpr int kSettleCheckPolls = 64;

// The host's own source and the script.
constexpr int kMaxSources = 2;

struct RunState {
  const HostAdapter* adapter = nullptr;
  int wake[2] = {-1, -1};  // read end, write end; kept open across runs
  // Set by the first ending, from a signal handler or another thread.
  std::atomic<int> end_signal{0};
  void (*abandon)(int) = nullptr;  // the adapter's, read by the handler
  // By signal number.
  struct sigaction saved[NSIG] = {};
  bool taken[NSIG] = {};
  const KeyMap* key_map = nullptr;  // the program's, in an interactive run
  TypedKeys typed;
  std::string paste_notice;  // the last refused paste's
  int quiet_polls = 0;  // pump calls in a row that found nothing new, up to kSettlePolls
  HostSource sources[kMaxSources];
  int source_count = 0;
  // The person's input as last delivered (DeliverHostPointer, DeliverHostButtons).
  int pointer_column = -1, pointer_row = -1;
  std::uint8_t held = 0;
  bool ready[kMaxSources] = {};  // the source's descriptor was ready at the last wait
};
RunState run;
static_assert(std::atomic<int>::is_always_lock_free, "the ending signal is noted in signal handlers");

void OnEndingSignal(int signal_number) {
  const int saved_errno = errno;
  if (run.end_signal == 0) {
    EndHostAs(signal_number);
  } else if (run.abandon) {
    run.abandon(run.end_signal);
  }
  errno = saved_errno;
}

bool OpenWakePipe(std::string& error) {
  if (run.wake[0] >= 0) return true;
  if (::pipe(run.wake) != 0) {
    error = std::string("cannot create a pipe: ") + std::strerror(errno);
    return false;
  }
  for (int fd : run.wake) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  return true;
}

void TakeSignal(int number, SignalUse use) {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = use == SignalUse::kEnds ? OnEndingSignal : SIG_IGN;
  if (sigaction(number, &action, &run.saved[number]) == 0) run.taken[number] = true;
}

void TakeSignals(const HostAdapter& adapter) {
  run.end_signal.store(0);
  run.abandon = adapter.abandon;
  for (const SignalRow& row : kSignals) {
    if (row.hosts & adapter.kind) TakeSignal(row.number, row.use);
  }
  if (!(kEveryHost & adapter.kind)) return;
  for (int number = SIGRTMIN; number <= SIGRTMAX && number < NSIG; ++number) TakeSignal(number, SignalUse::kEnds);
}

void GiveSignalsBack() {
  for (int number = 1; number < NSIG; ++number) {
    if (run.taken[number]) sigaction(number, &run.saved[number], nullptr);
    run.taken[number] = false;
  }
  run.abandon = nullptr;
}

// ---------------------------------------------------------------------------
// The one wait

// Empties the wake pipe: what woke is in the run's flags.
void DrainHostWake() {
  char bytes[64];
  while (run.wake[0] >= 0 && ::read(run.wake[0], bytes, sizeof(bytes)) > 0) {
  }
}

// Polls every source's descriptor and the wake pipe for up to `timeout_ms`
// (-1: no limit) and notes which sources are ready; a host without
// descriptors blocks in its own `block` instead. A poll that does not wait
// is left out when no source has a descriptor.
void Await(int timeout_ms) {
  struct pollfd fds[kMaxSources + 1];
  int slot[kMaxSources];
  nfds_t count = 0;
  for (int i = 0; i < run.source_count; ++i) {
    run.ready[i] = false;
    const int fd = run.sources[i].descriptor ? run.sources[i].descriptor() : -1;
    slot[i] = fd >= 0 ? static_cast<int>(count) : -1;
    if (fd >= 0) fds[count++] = {fd, POLLIN, 0};
  }
  if (run.adapter->block) {
    if (timeout_ms != 0) run.adapter->block(timeout_ms);
    return;
  }
  if (count == 0 && timeout_ms == 0) return;
  fds[count++] = {run.wake[0], POLLIN, 0};
  if (::poll(fds, count, timeout_ms) < 0) {
    // A signal: its byte is in the pipe. Anything else leaves nothing to
    // wait on: the run ends as after a hang-up.
    if (errno != EINTR) EndHostAs(SIGHUP);
    return;
  }
  if (fds[count - 1].revents & POLLIN) DrainHostWake();
  for (int i = 0; i < run.source_count; ++i) run.ready[i] = slot[i] >= 0 && fds[slot[i]].revents != 0;
}

bool TakeSources() {
  bool posted = false;
  for (int i = 0; i < run.source_count; ++i) posted = run.sources[i].take(run.ready[i]) || posted;
  return posted;
}

// The nearest of the display's next change and the sources' deadlines, in
// milliseconds; -1 for none.
int NearestDeadline() {
  int nearest = run.adapter->display.next_change_ms ? run.adapter->display.next_change_ms() : -1;
  for (int i = 0; i < run.source_count; ++i) {
    const int deadline = run.sources[i].deadline_ms ? run.sources[i].deadline_ms() : -1;
    if (deadline >= 0 && (nearest < 0 || deadline < nearest)) nearest = deadline;
  }
  return nearest;
}

// Presents, takes what has arrived, and with `may_block` and nothing posted
// waits once for more. About to wait, the sources are first taken without
// a poll (what a library has read already, such as the window's events,
// must not wait behind it); the one poll then returns at once for a
// descriptor that is ready.
void Step(bool may_block) {
  if (run.adapter->display.present) run.adapter->display.present();
  if (!may_block) {
    Await(0);
    if (TakeSources() || HostEndRequested()) return;
    if (run.adapter->block) run.adapter->block(0);
    return;
  }
  for (int i = 0; i < run.source_count; ++i) run.ready[i] = false;
  if (TakeSources() || HostEndRequested()) return;
  const int timeout = NearestDeadline();
  if (timeout == 0) return;  // a source goes on at the program's pace
  Await(timeout);
  TakeSources();
}

// Typed keys are worked one click at a time whenever the queue runs dry;
// otherwise the run core presents and takes input, and may wait only once
// the program has settled.
void Pump(bool may_block) {
  if (KeysWaiting(run.typed) && WorkTypedKeys(run.typed, run.key_map)) {
    run.quiet_polls = 0;
    Step(false);
    return;
  }
  const bool settled = run.quiet_polls >= kSettlePolls;
  if (!settled && run.quiet_polls++ % kSettleCheckPolls != 0) return;
  Step(may_block && settled);
  if (platform::PendingInputCount() > 0) run.quiet_polls = 0;
}

// The adapter's source, then the script's.
void ChooseSources(const HostAdapter& adapter, bool scripted) {
  run.source_count = 0;
  if (adapter.input.take) run.sources[run.source_count++] = adapter.input;
  if (scripted) run.sources[run.source_count++] = HostSource{ScriptDescriptor, TakeScript, ScriptDeadlineMs};
}

// A key map's text, in the program's code page, as UTF-8.
std::string Cp437TextToUtf8(std::string_view cp437) {
  std::string text;
  for (char c : cp437) AppendCp437(text, static_cast<std::uint8_t>(c));
  return text;
}

int Refuse(const HostOptions& options, const std::string& message) {
  ReportError(options.program_name, message);
  return 2;
}

bool OpenScript(const HostOptions& options, const std::string* script_text, std::string& error) {
  if (script_text) {
    OpenScriptText(*script_text);
    return true;
  }
  return OpenScriptFile(options.script, error);
}

// The platform as a program finds it, with the options applied.
void PrepareMachine(const HostOptions& options) {
  platform::ResetMachine();
  platform::SetMousePresent(!options.no_mouse);
  platform::SetHeapLimit(options.heap_bytes);
  platform::SetHoldPolls(options.hold_polls);
}

// After the program: what its screen still says, then the status.
int FinishRun(const HostStart& start, const HostOptions& options, int program_status) {
  const bool script_failed = start.scripted && ScriptFailed();
  program_status = EndOfRun(options.program_name, program_status, script_failed);
  const std::string failure = script_failed ? ScriptFailure() : std::string();
  if (start.scripted) ResetScript();
  if (!run.paste_notice.empty()) ReportError(options.program_name, run.paste_notice);
  if (run.end_signal != 0) return 128 + run.end_signal;
  if (!script_failed) return program_status;
  std::fprintf(stderr, "%s\n", failure.c_str());
  return 2;
}

}  // namespace

int RunHost(const HostAdapter& adapter, ProgramEntry program, const HostOptions& options,
            const std::string* script_text) {
  HostStart start;
  start.scripted = script_text != nullptr || !options.script.empty();
  std::string error;
  // A script's errors name the script; they are shown as they are.
  if (start.scripted && !OpenScript(options, script_text, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  auto refuse = [&](const std::string& message) {
    if (start.scripted) ResetScript();
    // Ended by a signal while the host was opened: as after that signal.
    if (message.empty() && HostEndSignal() != 0) return 128 + HostEndSignal();
    return Refuse(options, message);
  };
  if (adapter.check && !adapter.check(options, error)) return refuse(error);
  std::string font_error;
  start.have_standard_font = LoadStandardFont(font_error);
  if (!start.have_standard_font && adapter.needs_standard_font) return refuse(font_error);
  if (start.scripted)
    SetScriptScreenshots(options.write_screenshot, start.have_standard_font ? "" : "cannot draw the screen: " + font_error);
  PrepareMachine(options);
  if (!OpenWakePipe(error)) return refuse(error);
  run.adapter = &adapter;
  run.key_map = start.scripted || adapter.kind == kHeadlessHost ? nullptr : options.key_map;
  run.typed = TypedKeys{};
  run.paste_notice.clear();
  run.quiet_polls = 0;
  ResetHostInput();
  ChooseSources(adapter, start.scripted);
  TakeSignals(adapter);
  if (adapter.open && !adapter.open(options, start, error)) {
    GiveSignalsBack();
    return refuse(error);
  }
  platform::SetInputPump(Pump);
  const int status = platform::RunProgram(program);
  platform::SetInputPump(nullptr);
  if (adapter.close) adapter.close();
  run.key_map = nullptr;
  const int exit_status = FinishRun(start, options, status);  // a closed pipe may fail the end text too
  GiveSignalsBack();
  return exit_status;
}

short HostWaitFor(int fd, short events, int timeout_ms) {
  struct pollfd fds[2] = {{fd, events, 0}, {run.wake[0], POLLIN, 0}};
  if (::poll(fds, 2, timeout_ms) < 0) return errno == EINTR ? 0 : POLLNVAL;
  if (fds[1].revents & POLLIN) DrainHostWake();
  return fds[0].revents;
}

void WakeHost() {
  const char byte = 1;
  const int saved_errno = errno;
  if (run.wake[1] >= 0) (void)!::write(run.wake[1], &byte, 1);
  errno = saved_errno;
}

void EndHostAs(int signal_number) {
  int none = 0;
  run.end_signal.compare_exchange_strong(none, signal_number);
  platform::RequestProgramEnd();
  WakeHost();
}

int HostEndSignal() { return run.end_signal.load(); }
bool HostEndRequested() { return platform::ProgramEndRequested(); }

// Without a key map a key is posted at once, unless a paste is still being
// typed: then it waits its turn behind it.
void DeliverHostKey(std::uint8_t scan, std::uint8_t ch) {
  if (run.key_map || KeysWaiting(run.typed)) {
    TypeKey(run.typed, scan, ch);
  } else {
    platform::PostKey(scan, ch);
  }
}

bool DeliverHostPointer(int column, int row) {
  column = std::clamp(column, 1, platform::kScreenColumns);
  row = std::clamp(row, 1, platform::kScreenRows);
  if (column == run.pointer_column && row == run.pointer_row) return false;
  run.pointer_column = column;
  run.pointer_row = row;
  platform::PostPointerAt(column, row);
  NotePersonPointer(run.typed, column, row);
  return true;
}

bool DeliverHostButtons(std::uint8_t held) {
  using platform::MouseButton;
  constexpr MouseButton kButtons[] = {MouseButton::kLeft, MouseButton::kRight, MouseButton::kMiddle};
  const std::uint8_t changed = held ^ run.held;
  for (MouseButton button : kButtons)
    if (changed & run.held & static_cast<std::uint8_t>(button)) platform::PostButtonUp(button);
  for (MouseButton button : kButtons)
    if (changed & held & static_cast<std::uint8_t>(button)) platform::PostButtonDown(button);
  run.held = held & (1 | 2 | 4);
  return (changed & (1 | 2 | 4)) != 0;
}

std::uint8_t HostButtonsHeld() { return run.held; }

void ResetHostInput() {
  run.pointer_column = run.pointer_row = -1;
  run.held = 0;
}

bool HostTypesKeys() { return run.key_map != nullptr; }

bool HostKeyHasMeaning(std::uint8_t scan, std::uint8_t ch) {
  return run.key_map && run.key_map->means && run.key_map->means(scan, ch);
}

bool HostKeyName(int index, const char*& spoken, const char*& keys) {
  return run.key_map && run.key_map->key_name && run.key_map->key_name(index, spoken, keys);
}

void DeliverHostNamedKey(int index) {
  if (run.key_map) TypeNamedKey(run.typed, index);
}

void DeliverHostCharacter(char32_t code_point) {
  std::uint8_t scan = 0, ch = 0;
  if (code_point >= 0x20 && KeyFromCodePoint(code_point, scan, ch)) DeliverHostKey(scan, ch);
}

std::string HostSpokenText() {
  if (!run.key_map || !run.key_map->spoken_text) return HostCopyText();
  return Cp437TextToUtf8(run.key_map->spoken_text());
}

bool DeliverHostPaste(std::string_view utf8) {
  const PasteOutcome outcome = TypePaste(run.typed, utf8);
  if (outcome == PasteOutcome::kTooLarge) RefuseHostPaste(PasteRefusal::kTooLarge);
  if (outcome == PasteOutcome::kTooMuchHeld) RefuseHostPaste(PasteRefusal::kTooMuchHeld);
  return outcome == PasteOutcome::kHeld;
}

void RefuseHostPaste(PasteRefusal why) {
  const char* reason = "too much pasted text is still being typed";
  if (why == PasteRefusal::kSlowOwner) reason = "the clipboard's owner did not hand it over in time";
  run.paste_notice = std::string("a paste was not typed: ") +
                     (why == PasteRefusal::kTooLarge ? "it is over " + std::to_string(kMaxPasteBytes) + " bytes" : reason);
}

std::string HostPasteNotice() { return run.paste_notice; }

bool HostResultCell(int& column, int& row) {
  return HostNamesResultCell() && run.key_map->locate_result(column, row);
}

bool HostNamesResultCell() { return run.key_map && run.key_map->locate_result; }

std::string HostCopyText() {
  if (!run.key_map || !run.key_map->copy_text) return {};
  return Cp437TextToUtf8(run.key_map->copy_text());
}

}  // namespace tabulon::host
