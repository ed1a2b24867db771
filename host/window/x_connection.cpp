#include "host/window/x_connection.h"

#include <dlfcn.h>
#include <poll.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/socket.h>

#include <cerrno>

#include <atomic>

#include "host/core/run_core.h"

// Last: Xlib's macros (Status, None, ...) must not reach the other headers.
#include <SDL_syswm.h>
#include <X11/Xproto.h>

namespace tabulon::host {
namespace {

// Xlib as SDL loaded it; reached at run time, so that nothing links it.
using IoErrorHandler = int (*)(Display*);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);
using IoErrorExitHandler = void (*)(Display*, void*);
using SetIoErrorExitHandler = void (*)(Display*, IoErrorExitHandler, void*);
using ConnectionNumber = int (*)(Display*);
using ErrorHandler = int (*)(Display*, XErrorEvent*);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
using InternAtom = Atom (*)(Display*, const char*, Bool);
using GetSelectionOwner = Window (*)(Display*, Atom);

std::atomic<bool> lost{false};
int connection_fd = -1;
Window watched_window = 0;
Display* watched_display = nullptr;
InternAtom intern_atom = nullptr;
GetSelectionOwner get_selection_owner = nullptr;
ErrorHandler previous_error_handler = nullptr;

void NoteLost() {
  if (!lost.exchange(true)) EndHostAs(SIGHUP);
}

// A call of SDL's under way through CallXGuarded: where the handler goes
// when the connection breaks inside it.
sigjmp_buf guard_jump;
bool guard_active = false;

// Xlib calls the handler with the display unlocked; when the handler
// returns, Xlib calls the exit handler and then unlocks the display again
// on its way out of the call that met the loss (ThreadSanitizer reports the
// unlock of an unlocked mutex), and later calls on the broken connection
// are no safer. So inside a guarded call the handler does not return: it
// leaves Xlib and SDL there and then for CallXGuarded's caller, and nothing
// calls them again. The loss is often seen on the descriptor first
// (XConnectionLost), before SDL meets it.
int OnIoError(Display*) {
  NoteLost();
  if (guard_active) {
    guard_active = false;
    siglongjmp(guard_jump, 1);
  }
  return 0;
}

// The server has closed its end: the descriptor reads as the end of the
// stream, or reports a hang-up or an error.
bool ConnectionClosed() {
  struct pollfd ready = {connection_fd, POLLIN, 0};
  if (::poll(&ready, 1, 0) <= 0) return false;
  if (ready.revents & (POLLHUP | POLLERR | POLLNVAL)) return true;
  char byte = 0;
  const ssize_t n = ::recv(connection_fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  return n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR);
}

void OnIoErrorExit(Display*, void*) {}

// Another client can destroy the window (xdotool windowclose, a window
// manager's kill): every request on it then fails, and Xlib's default for a
// failed request is to exit the process. The window gone is the window's
// display gone. Other errors go where they went before (SDL's own handler,
// then Xlib's).
int OnError(Display* display, XErrorEvent* error) {
  if ((error->error_code == BadWindow || error->error_code == BadDrawable) && watched_window != 0 &&
      error->resourceid == watched_window) {
    NoteLost();
    return 0;
  }
  // SDL's answer to a client that asked for the clipboard (the text put
  // into a property of the client's window, then the notice sent there)
  // fails when that window has gone meanwhile (the client gave up waiting):
  // nothing is lost, and the run goes on.
  if (error->error_code == BadWindow && error->resourceid != watched_window &&
      (error->request_code == X_ChangeProperty || error->request_code == X_SendEvent))
    return 0;
  return previous_error_handler ? previous_error_handler(display, error) : 0;
}

}  // namespace

bool WatchXConnection(SDL_Window* window) {
  lost.store(false);
  connection_fd = -1;
  watched_window = 0;
  watched_display = nullptr;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!xlib) return false;
  const auto set_handler = reinterpret_cast<SetIoErrorHandler>(dlsym(xlib, "XSetIOErrorHandler"));
  const auto set_exit_handler = reinterpret_cast<SetIoErrorExitHandler>(dlsym(xlib, "XSetIOErrorExitHandler"));
  const auto connection_number = reinterpret_cast<ConnectionNumber>(dlsym(xlib, "XConnectionNumber"));
  const auto set_error_handler = reinterpret_cast<SetErrorHandler>(dlsym(xlib, "XSetErrorHandler"));
  const bool watched = set_handler && set_exit_handler && connection_number && set_error_handler;
  if (watched) {
    set_handler(OnIoError);
    set_exit_handler(info.info.x11.display, OnIoErrorExit, nullptr);
    connection_fd = connection_number(info.info.x11.display);
    watched_window = info.info.x11.window;
    watched_display = info.info.x11.display;
    intern_atom = reinterpret_cast<InternAtom>(dlsym(xlib, "XInternAtom"));
    get_selection_owner = reinterpret_cast<GetSelectionOwner>(dlsym(xlib, "XGetSelectionOwner"));
    const ErrorHandler previous = set_error_handler(OnError);
    if (previous != OnError) previous_error_handler = previous;
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);  // to see the window's destruction
  }
  dlclose(xlib);  // SDL still holds it
  return watched;
}

bool XConnectionLost() {
  if (!lost.load() && connection_fd >= 0 && ConnectionClosed()) NoteLost();
  return lost.load();
}
int XConnectionFd() { return connection_fd; }

bool CallXGuarded(void (*call)(void* data), void* data) {
  if (XConnectionLost()) return false;
  if (sigsetjmp(guard_jump, 0) != 0) return false;  // the loss, met inside `call`
  guard_active = true;
  call(data);
  guard_active = false;
  return !lost.load();
}

unsigned long XClipboardOwner() {
  if (XConnectionLost() || !watched_display || !intern_atom || !get_selection_owner) return 0;
  return get_selection_owner(watched_display, intern_atom(watched_display, "CLIPBOARD", False));
}

void NoteXEvent(const SDL_Event& event) {
  if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11) return;
  const XEvent& x = event.syswm.msg->msg.x11.event;
  if (x.type == DestroyNotify && watched_window != 0 && x.xdestroywindow.window == watched_window) NoteLost();
}

}  // namespace tabulon::host
