// SIGTERM, SIGHUP and SIGINT for the window host: each asks the program to
// end through its normal end, and the host then exits with 128 + the signal.
//
// The three signals are blocked in every thread but one watcher thread,
// which waits for them with sigwait. There, outside any signal handler, it
// may safely call platform::RequestProgramEnd and push an SDL event, which
// wakes the window host out of its wait for events at once; a handler could
// only set a flag that a host blocked in SDL_WaitEvent would not see.
#pragma once

#include <SDL.h>

#include <string>

namespace tabulon::host {

// Pre: `wake_event` is a type from SDL_RegisterEvents. Call from the main
// thread before SDL_Init or any other thread starts, so that every later
// thread inherits the blocked signals (the wake event reaches SDL once it
// is initialised). False with a message when the watcher cannot start.
bool StartSignalWatch(Uint32 wake_event, std::string& error);

// The first of the signals received since the watch started; 0 for none.
int ReceivedSignal();

// Stops the watcher and unblocks the signals again (one still pending is
// then delivered as usual).
void StopSignalWatch();

}  // namespace tabulon::host
