#include "host/terminal/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "host/core/run_core.h"
#include "host/terminal/terminal_escapes.h"

namespace tabulon::host {
namespace {

// The ending signals are the run core's (host/core/run_core.h); these are the
// session's own: a resize, a stop and continue, and the crash signals (the
// program's faults, a bad system call, a trap), which restore the terminal
// and then kill as they would.
constexpr int kHandledSignals[] = {SIGWINCH, SIGTSTP, SIGCONT, SIGSEGV, SIGBUS,
                                   SIGFPE,   SIGILL,  SIGABRT, SIGSYS,  SIGTRAP};
constexpr int kHandledCount = sizeof(kHandledSignals) / sizeof(kHandledSignals[0]);
constexpr std::size_t kTeardownCapacity = 128;
// The longest the session's own bytes (setup, teardown) wait for a terminal
// that does not read: the way out must come, whatever the terminal does.
constexpr long kModeBytesWaitMs = 1000;

// The modes the session sets, in the order it sets them.
struct SessionMode {
  DecMode mode;
  bool set;
};
constexpr SessionMode kSessionModes[] = {
    {DecMode::kAlternateScreen, true}, {DecMode::kCursorVisible, false},   {DecMode::kAutoWrap, false},
    {DecMode::kMouseNormal, true},     {DecMode::kMouseButtonEvent, true}, {DecMode::kMouseAnyEvent, true},
    {DecMode::kMouseSgr, true},        {DecMode::kBracketedPaste, true},
};

struct SessionState {
  int input_fd = -1, output_fd = -1;
  int own_output_fd = -1;  // the terminal opened again for this session's output
  struct termios saved_modes {};  // the terminal's modes before the session
  struct termios raw_modes {};    // the session's
  volatile std::sig_atomic_t active = 0;       // the terminal is in the session's modes
  volatile std::sig_atomic_t prepared = 0;     // raw_modes are the session's, made from saved_modes
  volatile std::sig_atomic_t continued = 0;    // SIGCONTs so far
  volatile std::sig_atomic_t shape_set = 0;    // teardown variant 1 resets the cursor shape
  char teardown[2][kTeardownCapacity] = {};
  std::size_t teardown_length[2] = {0, 0};
  char setup[kTeardownCapacity] = {};
  std::size_t setup_length = 0;
  volatile std::sig_atomic_t resize = 0;
  struct sigaction saved_actions[kHandledCount] = {};
  bool handlers_installed = false;
  bool atexit_registered = false;
};
SessionState session;

long MonotonicMs() {
  struct timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Signal-safe: write() until done, failed, or kModeBytesWaitMs gone by while
// the terminal took nothing.
void WriteAll(int fd, const char* bytes, std::size_t length) {
  const long deadline = MonotonicMs() + kModeBytesWaitMs;
  while (length > 0) {
    const ssize_t written = ::write(fd, bytes, length);
    if (written > 0) {
      bytes += written;
      length -= static_cast<std::size_t>(written);
      continue;
    }
    const long left = deadline - MonotonicMs();
    if (written == 0 || left <= 0 || (errno != EINTR && errno != EAGAIN)) return;
    struct pollfd ready = {fd, POLLOUT, 0};
    if (errno == EAGAIN) ::poll(&ready, 1, static_cast<int>(left));
  }
}

// Signal-safe: the prepared teardown bytes and the saved modes.
void RestoreTerminal() {
  if (!session.active) return;
  session.active = 0;
  const int variant = session.shape_set ? 1 : 0;
  WriteAll(session.output_fd, session.teardown[variant], session.teardown_length[variant]);
  // At once: waiting for the output to drain could wait for ever.
  ::tcsetattr(session.input_fd, TCSANOW, &session.saved_modes);
}

void OnResize(int) {
  session.resize = 1;
  WakeHost();
}

// Signal-safe: another process group has the terminal in the foreground (a
// terminal that is not this process's controlling one has none).
bool InBackground(int fd) {
  const pid_t owner = ::tcgetpgrp(fd);
  return owner >= 0 && owner != ::getpgrp();
}

// Signal-safe: back into the session's modes, and a full repaint. Not
// before the session has its modes, nor once the run is ending (the end
// needs the terminal only to give it back), nor from the terminal's
// background (continued by `bg`, or by the SIGCONT that follows `kill %1`,
// whose SIGTERM may be handled only after this): the change would stop the
// process again. The host's next wait stops it instead
// (AwaitSessionForeground), once the signals that came with the SIGCONT
// have been handled.
void EnterSessionModes() {
  if (!session.prepared || HostEndRequested() || InBackground(session.input_fd)) return;
  ::tcsetattr(session.input_fd, TCSANOW, &session.raw_modes);
  session.active = 1;
  WriteAll(session.output_fd, session.setup, session.setup_length);
  session.resize = 1;
  WakeHost();
}

// Continued after a stop, whatever stopped the process (an outside SIGSTOP
// too, after which a shell may have set its own modes): the session's modes
// again.
void OnContinue(int) {
  const int saved_errno = errno;
  session.continued = session.continued + 1;
  EnterSessionModes();
  WakeHost();  // continued into the background: the host's wait stops the process again
  errno = saved_errno;
}

// A stop from outside (the keyboard's suspend key is a key for the program):
// the terminal as it was while stopped, the session's modes and a full
// repaint (through the resize path) once continued. The stop itself is
// SIGSTOP, which also stops a process whose group has no shell above it
// (there a default SIGTSTP would be discarded and the terminal left restored
// under a running program).
void OnStop(int) {
  const int saved_errno = errno;
  RestoreTerminal();
  ::raise(SIGSTOP);  // stopped here until SIGCONT, whose handler re-enters
  if (!session.active) EnterSessionModes();
  errno = saved_errno;
}

void OnCrash(int signal_number) {
  RestoreTerminal();
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

void InstallHandler(int index) {
  const int number = kHandledSignals[index];
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnCrash;
  if (number == SIGWINCH) action.sa_handler = OnResize, action.sa_flags = SA_RESTART;
  if (number == SIGTSTP) action.sa_handler = OnStop, action.sa_flags = SA_RESTART;
  if (number == SIGCONT) action.sa_handler = OnContinue, action.sa_flags = SA_RESTART;
  sigaction(number, &action, &session.saved_actions[index]);
}

// The byte strings the signal handlers write, made beforehand.
void PrepareTeardown() {
  const std::string setup = SessionSetupBytes();
  session.setup_length = std::min(setup.size(), kTeardownCapacity);
  std::memcpy(session.setup, setup.data(), session.setup_length);
  for (int variant = 0; variant < 2; ++variant) {
    const std::string bytes = SessionTeardownBytes(variant == 1);
    const std::size_t length = bytes.size() < kTeardownCapacity ? bytes.size() : kTeardownCapacity;
    std::memcpy(session.teardown[variant], bytes.data(), length);
    session.teardown_length[variant] = length;
  }
}

// Started in the background (`tabulon &`): the terminal's modes are then
// those of whoever has the terminal in the foreground, such as the shell's
// line editor, and not the ones to give back at the end. So the process
// stops itself, as the terminal stops a background job that reads, until
// the shell brings it to the foreground. False when the run is asked to end
// meanwhile. A group whose stop the system discards (an orphaned one) or
// that ignores SIGTTIN goes on at once with the modes it finds.
bool WaitForForeground(int fd) {
  for (;;) {
    if (HostEndRequested()) return false;
    if (!InBackground(fd)) return true;
    const std::sig_atomic_t continued_before = session.continued;
    ::kill(0, SIGTTIN);  // stopped here until continued
    if (session.continued == continued_before) return true;
  }
}

// Raw mode: bytes as they come, no echo, no signals from the keyboard (the
// host reads Ctrl-C itself, terminal_bridge.h), no translation of input or
// output. An end asked for meanwhile leaves `error` empty.
bool EnterRawMode(std::string& error) {
  if (!WaitForForeground(session.input_fd)) return false;
  if (::tcgetattr(session.input_fd, &session.saved_modes) != 0) {
    error = std::string("cannot read the terminal's modes: ") + std::strerror(errno);
    return false;
  }
  struct termios raw = session.saved_modes;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag = (raw.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  session.raw_modes = raw;
  session.prepared = 1;
  if (::tcsetattr(session.input_fd, TCSAFLUSH, &raw) != 0) {
    if (errno == EINTR && HostEndRequested()) return false;
    error = std::string("cannot set the terminal's modes: ") + std::strerror(errno);
    return false;
  }
  session.active = 1;  // from here on every way out restores
  return true;
}

// The terminal of output_fd opened again, for this session's output alone
// and non-blocking: a write then never blocks, so that the host can wait
// for the terminal to take its bytes and give up when the run must end.
// Standard output's own open file may be shared with the shell, whose
// blocking mode stays as it was. -1 when it cannot be opened.
int OpenOwnOutput(int output_fd) {
  const char* name = ::ttyname(output_fd);
  return name ? ::open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC) : -1;
}

}  // namespace

std::string SessionSetupBytes() {
  std::string out;
  for (const SessionMode& m : kSessionModes) AppendDecMode(out, m.mode, m.set);
  return out;
}

// The session's modes undone in the reverse order, after the terminal's own
// colours; the cursor's shape goes back just before the cursor shows again.
std::string SessionTeardownBytes(bool cursor_shape_set) {
  std::string out;
  AppendResetColors(out);
  out += kDesignateAscii;  // a frame broken off may have left the line-drawing set
  for (auto m = std::rbegin(kSessionModes); m != std::rend(kSessionModes); ++m) {
    if (m->mode == DecMode::kCursorVisible && cursor_shape_set) AppendCursorStyle(out, CursorStyle::kTerminalDefault);
    AppendDecMode(out, m->mode, !m->set);
  }
  return out;
}

bool OpenTerminalSession(int input_fd, int output_fd, std::string& error) {
  session.input_fd = input_fd;
  session.own_output_fd = OpenOwnOutput(output_fd);
  session.output_fd = session.own_output_fd >= 0 ? session.own_output_fd : output_fd;
  session.resize = 0;
  session.shape_set = 0;
  PrepareTeardown();
  for (int i = 0; i < kHandledCount && !session.handlers_installed; ++i) InstallHandler(i);
  session.handlers_installed = true;
  if (!session.atexit_registered) std::atexit(RestoreTerminal);
  session.atexit_registered = true;
  if (!EnterRawMode(error)) {
    CloseTerminalSession();
    return false;
  }
  WriteAll(session.output_fd, session.setup, session.setup_length);
  return true;
}

void CloseTerminalSession() {
  RestoreTerminal();
  session.prepared = 0;
  if (session.handlers_installed) {
    for (int i = 0; i < kHandledCount; ++i) sigaction(kHandledSignals[i], &session.saved_actions[i], nullptr);
    session.handlers_installed = false;
  }
  if (session.own_output_fd >= 0) ::close(session.own_output_fd);
  session.own_output_fd = -1;
}

int SessionOutputFd() { return session.output_fd; }
bool SessionActive() { return session.active != 0; }

void NoteCursorShapeSet() { session.shape_set = 1; }
void AbandonTerminalSession(int first_signal) {
  RestoreTerminal();
  ::_exit(128 + first_signal);
}

void AwaitSessionForeground() {
  if (!session.prepared || session.active) return;
  if (WaitForForeground(session.input_fd)) EnterSessionModes();
}

void SuspendTerminalSession() {
  if (!session.active) return;
  // The stop's default action, not OnStop's SIGSTOP: the system discards it
  // for a group that no shell could continue. So it stays while the
  // terminal is in its own modes, where its suspend key sends SIGTSTP too.
  struct sigaction stop {}, ours {};
  sigemptyset(&stop.sa_mask);
  stop.sa_handler = SIG_DFL;
  sigaction(SIGTSTP, &stop, &ours);
  RestoreTerminal();
  ::kill(0, SIGTSTP);  // stopped here until continued; OnContinue re-enters
  if (!session.active) EnterSessionModes();
  sigaction(SIGTSTP, &ours, nullptr);
}

bool TakeSessionResize() {
  if (!session.resize) return false;
  session.resize = 0;
  return true;
}

}  // namespace tabulon::host
