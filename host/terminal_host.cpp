// The terminal host: the emulated PC in an xterm-compatible terminal.
//
// The pipeline, once per wait for input:
//   the mouse driver finds its queue empty and calls TerminalPump
//   -> the frame: the text page, font, palette, blink, hardware cursor and
//      pointer composed into a screen image (terminal_screen), diffed
//      against what the terminal shows (terminal_output), written at once
//   -> poll() on the terminal and the self-pipe (no timer: an idle program
//      costs nothing)
//   -> the bytes decoded (terminal_input) into keys and mouse reports, which
//      are posted to the platform's queue; the platform hands them to the
//      program at its own pace.
// Ending signals ask the program to end through its normal end; the session
// (terminal_session) restores the terminal whichever way the process ends.
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/cp437.h"
#include "host/host.h"
#include "host/screen_text.h"
#include "host/terminal_glyphs.h"
#include "host/terminal_input.h"
#include "host/terminal_output.h"
#include "host/terminal_screen.h"
#include "host/terminal_session.h"
#include "platform/input.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/mouse.h"
#include "platform/runtime.h"
#include "platform/video.h"

namespace tabulon::host {
namespace {

constexpr int kInputFd = STDIN_FILENO;
constexpr int kOutputFd = STDOUT_FILENO;
constexpr std::size_t kReadBytes = 4096;
constexpr std::uint32_t kMaxBellsPerFrame = 3;
constexpr char kBell = '\a';

struct TerminalHost {
  ColorMode color_mode = ColorMode::kTrueColor;
  RendererState renderer;
  GlyphTable glyphs;
  TerminalInputReader reader;
  ScreenImage image;
  int columns = kScreenColumns, rows = kScreenRows;  // the terminal's size
  bool too_small = false;
  std::uint32_t bells_seen = 0;
  int last_x = -1, last_y = -1;  // the pointer position last posted (driver units)
  bool terminal_gone = false;
  bool have_standard_font = false;  // redefined glyphs can be matched against it
  std::string frame;
};
TerminalHost host;

std::uint64_t NowMs() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void WriteOut(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size() && !host.terminal_gone) {
    const ssize_t n = ::write(kOutputFd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      host.terminal_gone = true;  // hung up: nothing more can be shown
      break;
    }
    done += static_cast<std::size_t>(n);
  }
}

void ReadTerminalSize() {
  struct winsize size {};
  if (::ioctl(kOutputFd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    host.columns = size.ws_col;
    host.rows = size.ws_row;
  }
  host.too_small = host.columns < kScreenColumns || host.rows < kScreenRows;
  PlaceScreen(host.renderer, host.columns, host.rows);
  host.frame.clear();
  if (host.too_small) RenderTooSmall(host.renderer, host.columns, host.rows, host.frame);
  WriteOut(host.frame);
}

void AppendBells(std::string& out) {
  const std::uint32_t bells = platform::Video().bells;
  const std::uint32_t rung = bells - host.bells_seen;
  for (std::uint32_t i = 0; i < rung && i < kMaxBellsPerFrame; ++i) out += kBell;
  host.bells_seen = bells;
}

// The frame: whatever changed on the emulated screen since the last one.
void PresentFrame() {
  const platform::VideoState& video = platform::Video();
  UpdateGlyphTable(host.glyphs, host.have_standard_font ? video.font : platform::StandardFont(),
                   platform::StandardFont());
  ScreenSource source;
  source.page = platform::ColorTextPage();
  source.glyphs = host.glyphs.of;
  source.colors = MapPalette(video.palette, host.color_mode);
  source.blink = video.blink;
  source.pointer_visible = platform::PointerVisible();
  source.pointer_column = platform::PointerColumn();
  source.pointer_row = platform::PointerRow();
  ComposeScreen(source, host.image);
  CursorRequest cursor;
  cursor.visible = platform::HardwareCursor().visible;
  cursor.column = video.cursor_column + 1;
  cursor.row = video.cursor_row + 1;
  host.frame.clear();
  AppendBells(host.frame);
  if (!host.too_small) RenderFrame(host.renderer, host.image, cursor, host.frame);
  if (host.renderer.cursor_shape_set) NoteCursorShapeSet();
  WriteOut(host.frame);
}

void PostMouse(const TerminalEvent& event) {
  if (host.too_small) return;  // no screen to point at
  const int column = std::clamp(event.column - host.renderer.origin_x, 1, kScreenColumns);
  const int row = std::clamp(event.row - host.renderer.origin_y, 1, kScreenRows);
  platform::InputEvent input;
  input.x = static_cast<std::uint16_t>((column - 1) * 8);
  input.y = static_cast<std::uint16_t>((row - 1) * 8);
  if (input.x != host.last_x || input.y != host.last_y) platform::PostInput(input);
  host.last_x = input.x;
  host.last_y = input.y;
  for (std::uint8_t bit : {kButtonLeft, kButtonRight, kButtonMiddle}) {
    if (!((event.released | event.pressed) & bit)) continue;
    input.kind = (event.released & bit) ? platform::InputEvent::Kind::kRelease : platform::InputEvent::Kind::kPress;
    input.button = static_cast<platform::MouseButton>(bit);
    platform::PostInput(input);
  }
}

// A non-ASCII character typed: its CP437 code, if it has one.
void PostText(char32_t code_point) {
  for (int code = 0x80; code < 0x100; ++code) {
    if (Cp437ToUnicode(static_cast<std::uint8_t>(code)) != code_point) continue;
    platform::InputEvent input;
    input.kind = platform::InputEvent::Kind::kKey;
    input.ch = static_cast<std::uint8_t>(code);
    platform::PostInput(input);
    return;
  }
}

void PostEvents(const std::vector<TerminalEvent>& events) {
  for (const TerminalEvent& event : events) {
    if (event.kind == TerminalEvent::Kind::kMouse) {
      PostMouse(event);
    } else if (event.kind == TerminalEvent::Kind::kText) {
      PostText(event.code_point);
    } else if (event.kind == TerminalEvent::Kind::kKey) {
      platform::InputEvent input;
      input.kind = platform::InputEvent::Kind::kKey;
      input.scan = event.scan;
      input.ch = event.ch;
      platform::PostInput(input);
    }
  }
}

// Reads what the terminal has sent; false when it has hung up.
bool ReadTerminal(std::vector<TerminalEvent>& events) {
  std::uint8_t bytes[kReadBytes];
  const ssize_t n = ::read(kInputFd, bytes, sizeof(bytes));
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  if (n <= 0) return false;
  FeedTerminalInput(host.reader, bytes, static_cast<std::size_t>(n), NowMs(), events);
  return true;
}

// One wait: true when the program has something to do (input posted, an
// end requested).
bool WaitOnce(int timeout_ms) {
  struct pollfd fds[2] = {{kInputFd, POLLIN, 0}, {SessionWakeFd(), POLLIN, 0}};
  const int nfds = host.terminal_gone ? 1 : 2;
  const int ready = ::poll(host.terminal_gone ? fds + 1 : fds, static_cast<nfds_t>(nfds), timeout_ms);
  std::vector<TerminalEvent> events;
  if (ready < 0) return false;  // a signal: its byte is in the pipe
  if (fds[1].revents & POLLIN) DrainSessionWake();
  if (TakeSessionResize()) ReadTerminalSize(), PresentFrame();
  if (!host.terminal_gone && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
    if (!ReadTerminal(events)) host.terminal_gone = true, NoteTerminalHangup();
  }
  ExpireTerminalInput(host.reader, NowMs(), events);
  PostEvents(events);
  return !events.empty() || platform::ProgramEndRequested();
}

void TerminalPump(bool may_block) {
  PresentFrame();
  if (!may_block) {
    WaitOnce(0);
    return;
  }
  while (!WaitOnce(LoneEscWaitMs(host.reader, NowMs()))) {
  }
}

bool UsableTerminal(std::string& why) {
  const char* term = std::getenv("TERM");
  if (!::isatty(kInputFd) || !::isatty(kOutputFd)) {
    why = "standard input and output are not a terminal";
  } else if (term == nullptr || *term == '\0' || std::string(term) == "dumb") {
    why = "the terminal (TERM=" + std::string(term ? term : "") + ") cannot show the screen";
  } else {
    return true;
  }
  return false;
}

}  // namespace

int RunTerminal(ProgramEntry program, const HostOptions& options) {
  std::string error;
  if (!UsableTerminal(error)) {
    std::fprintf(stderr,
                 "tabulon: %s.\nRun it in a terminal, or without one with --script FILE or --keys.\n",
                 error.c_str());
    return 2;
  }
  host = TerminalHost{};
  // Without the standard glyphs every character is still shown by its code;
  // only redefined glyphs cannot be recognised.
  std::string font_error;
  host.have_standard_font = LoadStandardFont(font_error);
  if (!ChooseColorMode(options.colors, std::getenv("COLORTERM"), host.color_mode, error) ||
      !OpenTerminalSession(kInputFd, kOutputFd, error)) {
    std::fprintf(stderr, "tabulon: %s\n", error.c_str());
    return 2;
  }
  platform::ResetMachine();
  platform::SetMousePresent(!options.no_mouse);
  platform::SetHeapLimit(options.heap_bytes);
  platform::SetHoldPolls(options.hold_polls);
  platform::SetInputPump(TerminalPump);
  host.bells_seen = platform::Video().bells;
  ReadTerminalSize();
  const int status = platform::RunProgram(program);
  platform::SetInputPump(nullptr);
  CloseTerminalSession();
  const std::string text = ScreenEndText();
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  const int signal_number = SessionEndSignal();
  return signal_number != 0 ? 128 + signal_number : status;
}

}  // namespace tabulon::host
