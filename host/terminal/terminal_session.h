// The terminal while Tabulon runs in it: raw mode, the alternate screen,
// mouse reporting and the hidden cursor, and the way back to exactly the
// modes it had, whichever way the process ends.
//
// Restoring is one write of a prepared byte string, waiting a second at
// most for a terminal that does not read, and one tcsetattr, all safe in a
// signal handler, so the same path serves a normal end, exit(), a second
// ending signal (AbandonTerminalSession) and a crash. A stop (SIGTSTP)
// restores the terminal while stopped; a continue (SIGCONT), whatever
// stopped the process, re-enters the session's modes when the process is in
// the terminal's foreground and the run is not ending. Beyond that, the handlers only note a resize and wake
// the host's wait (host/core/run_core.h); the ending signals are the run core's.
#pragma once

#include <string>

namespace tabulon::host {

// The bytes that put the terminal into the session's modes, and the ones
// that take it out again, in the reverse order.
std::string SessionSetupBytes();
std::string SessionTeardownBytes(bool cursor_shape_set);

// Pre: input_fd and output_fd are a terminal. Waits, stopped, while the
// process is in the terminal's background; then saves its modes, switches
// to raw mode, writes the setup bytes and installs the restore path (atexit,
// SIGWINCH, SIGTSTP, SIGCONT, and the crash signals). False with `error`
// empty when the run was asked to end before the terminal was taken.
bool OpenTerminalSession(int input_fd, int output_fd, std::string& error);
// Restores the terminal (once; later calls do nothing) and the signal
// actions that were in place before the session.
void CloseTerminalSession();
// Where the session's output goes: the terminal opened again, non-blocking,
// for this session alone (else output_fd as given).
int SessionOutputFd();
// False while the terminal is not in the session's modes (stopped, or the
// run ended while stopped): nothing is to be written to it then.
bool SessionActive();
// The renderer asked for the underline cursor shape: the teardown resets it.
void NoteCursorShapeSet();

// Signal-safe: for a second ending signal while the first one's end has not
// come: restores the terminal and leaves at once with 128 + the first signal.
void AbandonTerminalSession(int first_signal);
// Continued into the terminal's background (`bg`), where the session's
// modes cannot be set: stops the process, as the terminal stops a background
// job that reads, until it is in the foreground again, and re-enters the
// session's modes there. Returns at once when the session is in its modes,
// and when the run is asked to end (the terminal is then left as it is).
// Not for a signal handler.
void AwaitSessionForeground();
// The keyboard's suspend key (Ctrl-Z, a byte like any other in raw mode):
// the terminal restored and the process group stopped as the terminal's
// own suspend key stops it, until the shell continues it (`fg`), which
// re-enters the session's modes and repaints. A group no shell can continue
// (an orphaned one) is not stopped: the terminal comes straight back.
// Not for a signal handler.
void SuspendTerminalSession();
// True once after each SIGWINCH, and after a continue from a stop (the
// terminal is then repainted in full).
bool TakeSessionResize();

}  // namespace tabulon::host
