// The SDL2 window host: the emulated screen as the VGA draws it, scaled by a
// whole factor, with the window's mouse and keyboard as the PC's. The window
// can be resized and maximised, and Alt+Enter toggles full screen: the
// screen stands centred on black at the largest whole scale that fits, or,
// in less than 720 x 400, scaled down smooth (window_input.h).
//
// The program drives everything through the run core's one wait
// (host/core/run_core.h): the window is its display, which presents the
// screen if it changed since the last frame (only the changed cell rows are
// drawn and uploaded) and says when the next blink change is due, and a
// source, which takes the window's pending events. Through X11 the source's
// descriptor is the X connection's, polled beside the wake pipe and the
// script, so that a signal, a script line or the window's next event ends the
// wait, and a lost connection ends the run as a hang-up
// (host/window/x_connection.h). With another video driver SDL gives no
// descriptor: the wait is a short one and the events are taken after it.
// With a script the script's lines are the input and the window only shows
// (and can still be closed).
//
// Endings: closing the window asks the program to end as after its off key,
// as the ending signals do; it runs its normal end, the window closes and
// the run core writes the screen's remaining text and chooses the exit
// status.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/window/window_host.h"

#include "host/core/host.h"
#include "host/core/run_core.h"
#include "host/vga/vga_render.h"
#include "host/window/window_icon.h"
#include "host/window/window_input.h"
#include "host/window/x_connection.h"
#include "platform/input.h"

namespace tabulon::host {
namespace {

inline constexpr int kMaxScale = 16;

struct WindowHostState {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  VgaFrame frame;                     // what the texture shows
  bool exposed = false;               // the window needs the texture shown again
  Uint64 start_ms = 0;                // the blink clock's frame 0
  bool script = false;                // input comes from the script, not the window
  WindowInput input;
  std::string title;                  // the window's own title, without a notice
};
WindowHostState window_host;

void ResetWindowHost() { window_host = WindowHostState{}; }

// ---------------------------------------------------------------------------
// Presenting

std::uint64_t ElapsedMs() { return SDL_GetTicks64() - window_host.start_ms; }

// Where the screen stands in the window now, for drawing and for the
// pointer (the renderer draws in window pixels: no high-DPI output).
void PlaceScreen() {
  int width = kScreenWidth, height = kScreenHeight;
  SDL_GetRendererOutputSize(window_host.renderer, &width, &height);
  window_host.input.placement = PlaceScreenInWindow(width, height);
}

// Uploads the cell rows in `rows` (a contiguous span from the lowest to the
// highest) and shows the whole texture where the screen stands; SDL's calls
// only (CallXGuarded).
void PresentCalls(void* data) {
  const std::uint32_t rows = *static_cast<const std::uint32_t*>(data);
  if (rows != 0) {
    const int first = __builtin_ctz(rows), last = 31 - __builtin_clz(rows);
    const SDL_Rect span{0, first * kCellHeight, kScreenWidth, (last - first + 1) * kCellHeight};
    const std::uint32_t* from = window_host.frame.pixels.data() + static_cast<std::size_t>(span.y) * kScreenWidth;
    SDL_UpdateTexture(window_host.texture, &span, from, kScreenWidth * 4);
  }
  const ScreenPlacement& placement = window_host.input.placement;
  SDL_SetTextureScaleMode(window_host.texture, placement.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  const SDL_Rect shown{placement.x, placement.y, placement.width, placement.height};
  SDL_RenderClear(window_host.renderer);
  SDL_RenderCopy(window_host.renderer, window_host.texture, nullptr, &shown);
  SDL_RenderPresent(window_host.renderer);
}

void Present(std::uint32_t rows) {
  CallXGuarded(PresentCalls, &rows);
  window_host.exposed = false;
}

void PresentIfChanged() {
  const std::uint32_t rows = UpdateFrame(window_host.frame, ElapsedMs());
  if (rows != 0 || window_host.exposed) Present(rows);
}

// ---------------------------------------------------------------------------
// Events

bool IsCloseRequest(const SDL_Event& event) {
  return event.type == SDL_QUIT ||
         (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE);
}

bool IsExposure(const SDL_Event& event) {
  return event.type == SDL_WINDOWEVENT &&
         (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED);
}

// Alt+Enter, the window's own key (as a DOS emulator's window has it): F11
// and every other key stay the program's.
bool IsFullScreenToggle(const SDL_Event& event) {
  if (event.type != SDL_KEYDOWN) return false;
  const SDL_Keycode key = event.key.keysym.sym;
  const Uint16 modifiers = event.key.keysym.mod;
  return (key == SDLK_RETURN || key == SDLK_KP_ENTER) && (modifiers & KMOD_ALT) && !(modifiers & (KMOD_CTRL | KMOD_SHIFT));
}

void ToggleFullScreen() {
  const bool full = (SDL_GetWindowFlags(window_host.window) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(window_host.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  window_host.exposed = true;
}

// True when the event posted input.
bool HandleEvent(const SDL_Event& event) {
  if (IsCloseRequest(event)) {
    platform::RequestProgramEnd();
    return false;
  }
  if (event.type == SDL_SYSWMEVENT) {
    NoteXEvent(event);
    return false;
  }
  if (IsFullScreenToggle(event)) {
    if (!event.key.repeat && !XConnectionLost()) ToggleFullScreen();
    return false;
  }
  if (IsExposure(event)) window_host.exposed = true;
  if (IsExposure(event)) PlaceScreen();  // a new size: pointer positions map anew from here
  if (window_host.script) return false;  // the script is the only input
  return TranslateWindowEvent(event, window_host.input);
}

// A refused paste says so in the window's title, beside the screen, which
// stays the program's; the run's end repeats it on standard error.
void ShowPasteNotice() {
  window_host.input.paste_refused = false;
  SDL_SetWindowTitle(window_host.window, (window_host.title + " (" + HostPasteNotice() + ")").c_str());
}

// One event taken from SDL, if any; SDL's call only (CallXGuarded).
struct PolledEvent {
  SDL_Event event;
  int got = 0;
};
void PollOneEvent(void* data) {
  auto* polled = static_cast<PolledEvent*>(data);
  polled->got = SDL_PollEvent(&polled->event);
}

// The source: every event that is waiting. SDL_PollEvent reads the X
// connection itself, so after it no event waits in Xlib's queue unseen by the
// poll of the connection's descriptor.
bool DrainEvents(bool) {
  if (XConnectionLost()) return false;  // the run is ending; the window is gone
  bool posted = false;
  // A loss met by SDL's reading (guarded) or by one event's handling ends
  // the loop: after it not one more call reaches Xlib.
  PolledEvent polled;
  while (!XConnectionLost() && CallXGuarded(PollOneEvent, &polled) && polled.got)
    posted = HandleEvent(polled.event) || posted;
  if (window_host.input.paste_refused && !XConnectionLost()) ShowPasteNotice();
  return FlushWindowInput(window_host.input) || posted;
}

int EventDescriptor() { return XConnectionLost() ? -1 : XConnectionFd(); }

// Without the X connection's descriptor (Wayland, another driver) the
// events are looked for this often while the program waits.
constexpr int kUnwatchedEventsMs = 10;
int EventDeadline() { return XConnectionFd() < 0 ? kUnwatchedEventsMs : -1; }

// The display.
void PresentWindow() {
  if (!XConnectionLost()) PresentIfChanged();
}

int NextBlinkMs() { return BlinkTimeoutMs(window_host.frame.current, ElapsedMs()); }

// ---------------------------------------------------------------------------
// Opening and closing

// The window's first size: --scale's whole factor; else the largest whole
// scale that fits the display's usable area, or where not even 720 x 400
// fits, as large as fits with the screen's proportions.
void ChooseSize(const HostOptions& options, int& width, int& height) {
  width = kScreenWidth, height = kScreenHeight;
  if (options.scale > 0) {
    width *= std::min(options.scale, kMaxScale), height *= std::min(options.scale, kMaxScale);
    return;
  }
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return;
  const ScreenPlacement fit = PlaceScreenInWindow(std::min(usable.w, kScreenWidth * kMaxScale),
                                                  std::min(usable.h, kScreenHeight * kMaxScale));
  width = fit.width, height = fit.height;
}

// The icon the program's menu entry shows, where it has one.
void SetProgramIcon(const std::string& program_name) {
  IconImage icon;
  if (!LoadProgramIcon(program_name, icon)) return;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon.rgba.data(), icon.width, icon.height, 32,
                                                            icon.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return;
  SDL_SetWindowIcon(window_host.window, surface);
  SDL_FreeSurface(surface);
}

bool OpenWindow(const std::string& title, int width, int height, std::string& error) {
  window_host.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                        SDL_WINDOW_RESIZABLE);
  if (window_host.window) window_host.renderer = SDL_CreateRenderer(window_host.window, -1, 0);
  if (window_host.renderer) {
    window_host.texture = SDL_CreateTexture(window_host.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                     kScreenWidth, kScreenHeight);
  }
  if (!window_host.texture) {
    error = std::string("cannot open the window: ") + SDL_GetError();
    return false;
  }
  SDL_SetRenderDrawColor(window_host.renderer, 0, 0, 0, 255);
  PlaceScreen();
  SDL_ShowCursor(SDL_DISABLE);  // only the driver's pointer shows over the screen
  SDL_StartTextInput();
  window_host.start_ms = SDL_GetTicks64();
  return true;
}

// With the X connection lost nothing more is asked of SDL: the process
// ends, which frees it all.
void CloseWindow() {
  if (XConnectionLost()) return;
  if (window_host.texture) SDL_DestroyTexture(window_host.texture);
  if (window_host.renderer) SDL_DestroyRenderer(window_host.renderer);
  if (window_host.window) SDL_DestroyWindow(window_host.window);
  window_host.texture = nullptr;
  window_host.renderer = nullptr;
  window_host.window = nullptr;
  SDL_Quit();
}

// ---------------------------------------------------------------------------
// The adapter

// SDL falls back to drivers that draw into memory only when no display can
// be reached: a window there would run unseen and never end. They are
// taken only when SDL_VIDEODRIVER asks for them by name.
bool ShowsOnADisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return false;
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  if (chosen && SDL_strcasecmp(chosen, driver) == 0) return true;
  for (const char* unseen : {"offscreen", "dummy"}) {
    if (SDL_strcasecmp(driver, unseen) == 0) return false;
  }
  return true;
}

// The display the environment names for SDL's window systems, "" for none:
// "DISPLAY=:0" or "WAYLAND_DISPLAY=wayland-0"; a video driver chosen by
// name (SDL_VIDEODRIVER) that is neither needs neither: that setting.
std::string NamedDisplay() {
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  const bool x11 = !chosen || SDL_strcasecmp(chosen, "x11") == 0;
  const bool wayland = !chosen || SDL_strcasecmp(chosen, "wayland") == 0;
  if (!x11 && !wayland) return std::string("SDL_VIDEODRIVER=") + chosen;
  for (const char* name : {x11 ? "DISPLAY" : "", wayland ? "WAYLAND_DISPLAY" : ""}) {
    const char* value = *name ? std::getenv(name) : nullptr;
    if (value && *value) return std::string(name) + "=" + value;
  }
  return "";
}

// SDL_Init with standard error silenced: the window systems' libraries
// write their own lines there while SDL tries them in turn (Wayland's
// "XDG_RUNTIME_DIR is invalid", ...), and the one message is the host's.
bool InitSdlQuietly() {
  std::fflush(stderr);
  const int saved = ::dup(STDERR_FILENO);
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
  const bool started = SDL_Init(SDL_INIT_VIDEO) == 0;
  if (saved >= 0 && null >= 0) ::dup2(saved, STDERR_FILENO);
  if (null >= 0) ::close(null);
  if (saved >= 0) ::close(saved);
  return started;
}

bool StartSdl(const HostOptions& options, std::string& error) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the run core owns them
  const std::string instead = "; run " + options.program_name + " in a terminal, or headless with --script FILE";
  const std::string display = NamedDisplay();
  if (display.empty()) {
    error = "no display for the window: DISPLAY (or WAYLAND_DISPLAY) is unset" + instead;
    return false;
  }
  const bool started = InitSdlQuietly();
  if (!started || !ShowsOnADisplay()) {
    error = "no display for the window: " + display + " cannot be opened" + instead;
    if (started) SDL_Quit();
    return false;
  }
  window_host.title = options.title;
  int width = 0, height = 0;
  ChooseSize(options, width, height);
  if (OpenWindow(options.title, width, height, error)) {
    SetProgramIcon(options.program_name);
    return true;
  }
  CloseWindow();
  return false;
}

bool OpenWindowHost(const HostOptions& options, const HostStart& start, std::string& error) {
  ResetWindowHost();
  window_host.script = start.scripted;
  if (!StartSdl(options, error)) return false;
  WatchXConnection(window_host.window);  // none: another video driver
  PresentIfChanged();
  return true;
}

// kind, needs the font, check, open, close, abandon, display, input, block
constexpr HostAdapter kWindow = {kWindowHost,
                                 true,
                                 nullptr,
                                 OpenWindowHost,
                                 CloseWindow,
                                 nullptr,
                                 {PresentWindow, NextBlinkMs},
                                 {EventDescriptor, DrainEvents, EventDeadline},
                                 nullptr};

}  // namespace

int RunWindow(ProgramEntry program, const HostOptions& options) { return RunHost(kWindow, program, options); }

}  // namespace tabulon::host
