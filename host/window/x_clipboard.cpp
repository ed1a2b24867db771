// The clipboard read on a connection of its own (x_clipboard.h), by the
// selection protocol: ConvertSelection of CLIPBOARD to UTF8_STRING into a
// property of a window of this connection, then the property read and
// deleted; an answer of type INCR announces pieces, each a new value of the
// property, read and deleted in turn, ended by an empty one. Xlib is the one
// SDL loaded, reached at run time as x_connection.cpp reaches it. After the
// server is lost (XConnectionLost) nothing more is asked of this connection
// either, not even its close: Xlib's calls on a broken connection are unsafe.
#include "host/window/x_clipboard.h"

#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <chrono>

#include <SDL.h>

#include "host/core/run_core.h"
#include "host/window/x_connection.h"

// Last: Xlib's macros (Status, None, ...) must not reach the other headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace tabulon::host {
namespace {

struct Xlib {
  Display* (*open)(const char*) = nullptr;
  int (*close)(Display*) = nullptr;
  Atom (*intern)(Display*, const char*, Bool) = nullptr;
  Window (*create)(Display*, Window, int, int, unsigned, unsigned, unsigned, unsigned long, unsigned long) = nullptr;
  int (*select)(Display*, Window, long) = nullptr;
  Window (*owner)(Display*, Atom) = nullptr;
  int (*convert)(Display*, Atom, Atom, Atom, Window, Time) = nullptr;
  int (*flush)(Display*) = nullptr;
  int (*pending)(Display*) = nullptr;
  int (*next)(Display*, XEvent*) = nullptr;
  int (*property)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*, unsigned long*,
                  unsigned char**) = nullptr;
  int (*free)(void*) = nullptr;
  int (*number)(Display*) = nullptr;
  void (*set_exit_handler)(Display*, void (*)(Display*, void*), void*) = nullptr;
};

template <typename F>
bool Find(void* library, const char* name, F& function) {
  function = reinterpret_cast<F>(dlsym(library, name));
  return function != nullptr;
}

bool LoadXlib(Xlib& x) {
  void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!library) return false;
  const bool found = Find(library, "XOpenDisplay", x.open) && Find(library, "XCloseDisplay", x.close) &&
                     Find(library, "XInternAtom", x.intern) && Find(library, "XCreateSimpleWindow", x.create) &&
                     Find(library, "XSelectInput", x.select) && Find(library, "XGetSelectionOwner", x.owner) &&
                     Find(library, "XConvertSelection", x.convert) && Find(library, "XFlush", x.flush) &&
                     Find(library, "XPending", x.pending) && Find(library, "XNextEvent", x.next) &&
                     Find(library, "XGetWindowProperty", x.property) && Find(library, "XFree", x.free) &&
                     Find(library, "XConnectionNumber", x.number) &&
                     Find(library, "XSetIOErrorExitHandler", x.set_exit_handler);
  dlclose(library);  // SDL still holds it
  return found;
}

// Xlib's default on a broken connection exits the process; the loss is the
// run's hang-up instead (Xlib's I/O error handler is x_connection's).
void OnIoErrorExit(Display*, void*) {}

Window own_owner = 0;  // the owner after this process's last copy; 0: none noted

// One read: the connection, its window and atoms.
class ClipboardRequest {
 public:
  ClipboardRequest(const Xlib& x) : x_(x) {}
  ~ClipboardRequest() {
    if (display_ && !XConnectionLost()) x_.close(display_);  // its window goes with it
  }
  ClipboardRequest(const ClipboardRequest&) = delete;
  ClipboardRequest& operator=(const ClipboardRequest&) = delete;

  bool Open() {
    display_ = x_.open(nullptr);
    if (!display_) return false;
    x_.set_exit_handler(display_, OnIoErrorExit, nullptr);
    clipboard_ = x_.intern(display_, "CLIPBOARD", False);
    utf8_ = x_.intern(display_, "UTF8_STRING", False);
    incr_ = x_.intern(display_, "INCR", False);
    property_ = x_.intern(display_, "TABULON_PASTE", False);
    window_ = x_.create(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    x_.select(display_, window_, PropertyChangeMask);
    return !XConnectionLost();
  }

  Window Owner() { return x_.owner(display_, clipboard_); }

  XClipboardRead Read(std::size_t max_bytes, std::string& text) {
    x_.convert(display_, clipboard_, utf8_, property_, window_, CurrentTime);
    x_.flush(display_);
    bool pieces = false;  // the answer was INCR: pieces follow
    XEvent event;
    for (;;) {
      if (!NextEvent(event)) return XConnectionLost() ? XClipboardRead::kUnreachable : XClipboardRead::kSlowOwner;
      if (!pieces && event.type == SelectionNotify && event.xselection.requestor == window_) {
        if (event.xselection.property == None) return XClipboardRead::kNoText;
        Atom type = None;
        const XClipboardRead read = TakeProperty(max_bytes, text, type);
        if (read != XClipboardRead::kText || type != incr_) return read;
        pieces = true;  // the property's deletion asked for the first piece
        text.clear();
      } else if (pieces && event.type == PropertyNotify && event.xproperty.window == window_ &&
                 event.xproperty.atom == property_ && event.xproperty.state == PropertyNewValue) {
        const std::size_t before = text.size();
        Atom type = None;
        const XClipboardRead read = TakeProperty(max_bytes, text, type);
        if (read != XClipboardRead::kText || text.size() == before) return read;  // an empty piece: the end
      }
    }
  }

 private:
  // The next event, waiting up to kXClipboardWaitMs for it; false when none
  // came, the run was asked to end meanwhile, or the server is lost.
  bool NextEvent(XEvent& event) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kXClipboardWaitMs);
    for (;;) {
      if (XConnectionLost() || HostEndRequested()) return false;
      if (x_.pending(display_) > 0) {
        x_.next(display_, &event);
        return true;
      }
      if (XConnectionLost()) return false;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      HostWaitFor(x_.number(display_), POLLIN, static_cast<int>(left));
    }
  }

  // Appends the property's value to text and deletes the property (which
  // asks an INCR owner for its next piece). A value beyond max_bytes in all
  // is not read: kTooLarge.
  XClipboardRead TakeProperty(std::size_t max_bytes, std::string& text, Atom& type) {
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // Its size first, nothing of it read.
    if (x_.property(display_, window_, property_, 0, 0, False, AnyPropertyType, &type, &format, &items, &after,
                    &data) != Success)
      return XClipboardRead::kNoText;
    if (data) x_.free(data);
    // INCR's value is only a size hint: the pieces are counted as they come.
    if (type != incr_ && after > max_bytes - std::min(max_bytes, text.size())) return XClipboardRead::kTooLarge;
    data = nullptr;
    if (x_.property(display_, window_, property_, 0, static_cast<long>((after + 3) / 4), True, AnyPropertyType,
                    &type, &format, &items, &after, &data) != Success)
      return XClipboardRead::kNoText;
    if (data && type != incr_ && format == 8) text.append(reinterpret_cast<const char*>(data), items);
    if (data) x_.free(data);
    x_.flush(display_);
    return XConnectionLost() ? XClipboardRead::kUnreachable : XClipboardRead::kText;
  }

  const Xlib& x_;
  Display* display_ = nullptr;
  Atom clipboard_ = None, utf8_ = None, incr_ = None, property_ = None;
  Window window_ = None;
};

}  // namespace

XClipboardRead ReadXClipboard(std::size_t max_bytes, std::string& text) {
  text.clear();
  Xlib x;
  if (XConnectionLost() || !LoadXlib(x)) return XClipboardRead::kUnreachable;
  ClipboardRequest request(x);
  if (!request.Open()) return XClipboardRead::kUnreachable;
  const Window owner = request.Owner();
  if (owner == None) return XClipboardRead::kNoText;
  if (own_owner != 0 && owner == own_owner) {
    // This process's own copy: its SDL window, which cannot answer while this
    // waits, holds it; SDL reads its own text without asking anyone.
    char* held = SDL_GetClipboardText();
    text = held ? held : "";
    SDL_free(held);
    if (text.size() <= max_bytes) return XClipboardRead::kText;
    text.clear();
    return XClipboardRead::kTooLarge;
  }
  return request.Read(max_bytes, text);
}

void NoteOwnXClipboard() { own_owner = XClipboardOwner(); }

}  // namespace tabulon::host
