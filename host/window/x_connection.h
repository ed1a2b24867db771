// The window's connection to its X server, when SDL shows the window through
// X11. Xlib's default on a lost connection (the server killed, the window
// killed by the window manager) is to exit the process at once, skipping the
// program's normal end; watched, the loss ends the run as a terminal's
// hang-up does (host/core/run_core.h), and nothing more is asked of the window.
// The window destroyed by another client is lost the same way.
#pragma once

#include <SDL.h>

namespace tabulon::host {

// Pre: `window` is open. Watches its X connection when it has one; false
// when it has none (another video driver) or Xlib cannot be reached.
bool WatchXConnection(SDL_Window* window);

// True once the watched connection has been lost (until the next watch):
// the server has closed it, which this looks at, or Xlib has met the loss,
// or the window has been destroyed from outside.
// The first loss ends the run as a hang-up. Ask before every use of SDL.
bool XConnectionLost();

// Looks at an event SDL passed on from the window system (SDL_SYSWMEVENT,
// enabled by the watch) for the watched window's destruction.
void NoteXEvent(const SDL_Event& event);

// The watched connection's descriptor, readable when the server has sent
// something; -1 when none is watched.
int XConnectionFd();

// Runs `call`, SDL calls that may reach Xlib (drawing, taking events), so
// that a loss of the connection met inside it ends the call there: false,
// and the run ends as a hang-up; false at once when the connection is lost
// already. `call` must be plain C calls, holding nothing that needs a
// destructor: it may be left in the middle. With no watched connection it
// simply runs.
bool CallXGuarded(void (*call)(void* data), void* data);

// The window that owns the clipboard (CLIPBOARD), asked on the watched
// connection itself, so that a change SDL has just asked for there counts;
// 0 for none, or when no connection is watched or it is lost.
unsigned long XClipboardOwner();

}  // namespace tabulon::host
