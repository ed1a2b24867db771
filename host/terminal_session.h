// The terminal while Tabulon runs in it: raw mode, the alternate screen,
// mouse reporting and the hidden cursor, and the way back to exactly the
// modes it had, whichever way the process ends.
//
// Restoring is one write of a prepared byte string, waiting a second at
// most for a terminal that does not read, and one tcsetattr, all safe in a
// signal handler, so the same path serves a normal end, exit(), a second
// ending signal (AbandonTerminalSession) and a crash. A stop (SIGTSTP)
// restores the terminal while stopped; a continue (SIGCONT), whatever
// stopped the process, re-enters the session's modes. Beyond that, the handlers only note a resize and wake
// the host's wait (host/run_core.h); the ending signals are the run core's.
#pragma once

#include <string>

namespace tabulon::host {

// The bytes that put the terminal into the session's modes, and the ones
// that take it out again, in the reverse order.
std::string SessionSetupBytes();
std::string SessionTeardownBytes(bool cursor_shape_set);

// Pre: input_fd and output_fd are a terminal. Saves its modes, switches to
// raw mode, writes the setup bytes and installs the restore path (atexit,
// SIGWINCH, SIGTSTP, SIGCONT, and the crash signals).
bool OpenTerminalSession(int input_fd, int output_fd, std::string& error);
// Restores the terminal (once; later calls do nothing) and the signal
// actions that were in place before the session.
void CloseTerminalSession();
// Where the session's output goes: the terminal opened again, non-blocking,
// for this session alone (else output_fd as given).
int SessionOutputFd();
// The renderer asked for the underline cursor shape: the teardown resets it.
void NoteCursorShapeSet();

// Signal-safe: for a second ending signal while the first one's end has not
// come: restores the terminal and leaves at once with 128 + the first signal.
void AbandonTerminalSession(int first_signal);
// True once after each SIGWINCH, and after a continue from a stop (the
// terminal is then repainted in full).
bool TakeSessionResize();

}  // namespace tabulon::host
