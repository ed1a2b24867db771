// The browser page's host: the emulated screen as the VGA draws it in a
// 720 x 400 canvas, the canvas's mouse and the page's keyboard as the PC's.
//
// The program drives everything, as in the window host: whenever it polls
// for input with nothing queued, the platform calls Pump, which presents the
// screen if it changed since the last frame (only the changed cell rows are
// drawn and handed to the canvas, with the screen's text for screen
// readers), takes the input the page has queued, and, when there was none,
// suspends the program (Asyncify) until the page has input for it, or until
// the next blink change while something blinks. The browser runs freely
// meanwhile: nothing polls.
//
// The page's side (page_library.js and the page's script) queues the DOM's
// events as cells, buttons and key values; this file turns them into the
// PC's input. When the program ends the page shows its exit status.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/cp437.h"
#include "host/host.h"
#include "host/vga_render.h"
#include "platform/input.h"
#include "platform/machine.h"
#include "platform/mouse.h"
#include "platform/runtime.h"

namespace tabulon::host {

// One queued input of the page, as page_library.js writes it.
struct PageInput {
  std::int32_t kind;    // kPageMove, kPagePress, kPageRelease, kPageKey
  std::int32_t column;  // kPageMove: the cell, 0-based
  std::int32_t row;
  std::int32_t button;  // kPagePress, kPageRelease: MouseButton bit
  std::int32_t ctrl;    // kPageKey: Ctrl was held
  char key[32];         // kPageKey: the DOM's key value, UTF-8, 0-terminated
};

extern "C" {
// page_library.js
void tabulon_page_open(const char* program_name);
void tabulon_page_present(const std::uint8_t* rgba, int first_line, int lines, const char* text);
int tabulon_page_wait(int timeout_ms);  // suspends the program; Asyncify
int tabulon_page_take(PageInput* input);
void tabulon_page_end(int status);
}

namespace {

inline constexpr int kPageMove = 1;
inline constexpr int kPagePress = 2;
inline constexpr int kPageRelease = 3;
inline constexpr int kNoTimeout = -1;
inline constexpr int kUnitsPerCell = 8;

struct PageState {
  std::vector<std::uint32_t> pixels;  // the screen as last drawn, 0x00RRGGBB
  std::vector<std::uint8_t> rgba;     // the same in the canvas's byte order
  ScreenState shown;                  // what `pixels` shows
  ScreenState current;
  BlinkPhase shown_phase;
  bool drawn = false;                 // `shown` is valid
  double start_ms = 0;                // the blink clock's frame 0
};
PageState page;

void ResetPageState() {
  page = PageState{};
  page.pixels.assign(static_cast<std::size_t>(kScreenWidth) * kScreenHeight, 0);
  page.rgba.assign(page.pixels.size() * 4, 0);
  page.start_ms = emscripten_get_now();
}

// ---------------------------------------------------------------------------
// Presenting

std::uint64_t ElapsedMs() { return static_cast<std::uint64_t>(emscripten_get_now() - page.start_ms); }
std::uint64_t FrameNow() { return ElapsedMs() * kFramesPerSecond / 1000; }

// Milliseconds until the blink phase next changes; kNoTimeout when nothing blinks.
int BlinkTimeoutMs() {
  if (!NeedsBlinkTimer(page.current)) return kNoTimeout;
  const std::uint64_t elapsed = ElapsedMs();
  const std::uint64_t next_frame = NextBlinkChange(elapsed * kFramesPerSecond / 1000);
  const std::uint64_t next_ms = (next_frame * 1000 + kFramesPerSecond - 1) / kFramesPerSecond;
  return static_cast<int>(std::max<std::uint64_t>(next_ms > elapsed ? next_ms - elapsed : 0, 1));
}

bool SamePhase(BlinkPhase a, BlinkPhase b) {
  return a.characters_shown == b.characters_shown && a.cursor_shown == b.cursor_shown;
}

// The 25 rows as text, code page 437 as Unicode, blank bytes as spaces.
std::string ScreenText(const ScreenState& state) {
  std::string text;
  for (int row = 0; row < platform::kScreenRows; ++row) {
    for (int column = 0; column < platform::kScreenColumns; ++column)
      AppendCp437Text(text, state.cells[(row * platform::kScreenColumns + column) * 2]);
    text += '\n';
  }
  return text;
}

// Hands the cell rows in `rows` (the span from the lowest to the highest) to
// the canvas, with the text when the cells changed.
void Present(std::uint32_t rows, bool cells_changed) {
  const int first = __builtin_ctz(rows), last = 31 - __builtin_clz(rows);
  const std::size_t from = static_cast<std::size_t>(first) * kCellHeight * kScreenWidth;
  const std::size_t to = static_cast<std::size_t>(last + 1) * kCellHeight * kScreenWidth;
  for (std::size_t i = from; i < to; ++i) {
    const std::uint32_t pixel = page.pixels[i];
    page.rgba[4 * i] = static_cast<std::uint8_t>(pixel >> 16);
    page.rgba[4 * i + 1] = static_cast<std::uint8_t>(pixel >> 8);
    page.rgba[4 * i + 2] = static_cast<std::uint8_t>(pixel);
    page.rgba[4 * i + 3] = 0xFF;
  }
  const std::string text = cells_changed ? ScreenText(page.current) : std::string();
  tabulon_page_present(page.rgba.data() + 4 * from, first * kCellHeight, (last - first + 1) * kCellHeight,
                       cells_changed ? text.c_str() : nullptr);
}

void PresentIfChanged() {
  CaptureScreen(page.current);
  const BlinkPhase phase = NeedsBlinkTimer(page.current) ? BlinkPhaseAt(FrameNow()) : BlinkPhase{};
  std::uint32_t rows = kAllRows;
  bool cells_changed = true;
  if (page.drawn) {
    rows = ChangedRows(page.shown, page.current);
    if (!SamePhase(phase, page.shown_phase)) rows |= BlinkingRows(page.current);
    cells_changed = std::memcmp(page.shown.cells, page.current.cells, sizeof page.current.cells) != 0;
  }
  if (rows == 0) return;
  RenderScreen(page.current, phase, page.pixels.data(), kScreenWidth, rows);
  page.shown = page.current;
  page.shown_phase = phase;
  page.drawn = true;
  Present(rows, cells_changed);
}

// ---------------------------------------------------------------------------
// Input

void PostMove(int column, int row) {
  platform::InputEvent event;
  event.kind = platform::InputEvent::Kind::kMove;
  event.x = static_cast<std::uint16_t>(std::clamp(column, 0, platform::kScreenColumns - 1) * kUnitsPerCell);
  event.y = static_cast<std::uint16_t>(std::clamp(row, 0, platform::kScreenRows - 1) * kUnitsPerCell);
  platform::PostInput(event);
}

bool PostButton(int bit, bool down) {
  if (bit != 1 && bit != 2 && bit != 4) return false;
  platform::InputEvent event;
  event.kind = down ? platform::InputEvent::Kind::kPress : platform::InputEvent::Kind::kRelease;
  event.button = static_cast<platform::MouseButton>(bit);
  platform::PostInput(event);
  return true;
}

// Posts the page's queued input; true when it posted any.
bool TakePageInput() {
  bool posted = false;
  PageInput input;
  while (tabulon_page_take(&input)) {
    switch (input.kind) {
      case kPageMove: PostMove(input.column, input.row); posted = true; break;
      case kPagePress: posted = PostButton(input.button, true) || posted; break;
      case kPageRelease: posted = PostButton(input.button, false) || posted; break;
      default: break;
    }
  }
  return posted;
}

void Pump(bool may_block) {
  PresentIfChanged();
  if (TakePageInput() || platform::ProgramEndRequested() || !may_block) return;
  tabulon_page_wait(BlinkTimeoutMs());
  TakePageInput();
}

}  // namespace

int RunPage(ProgramEntry program, const HostOptions& options) {
  ResetPageState();
  std::string error;
  if (!LoadStandardFont(error)) {
    std::fprintf(stderr, "%s: %s\n", options.program_name.c_str(), error.c_str());
    tabulon_page_end(2);
    return 2;
  }
  platform::ResetMachine();
  platform::SetMousePresent(!options.no_mouse);
  platform::SetHeapLimit(options.heap_bytes);
  platform::SetHoldPolls(options.hold_polls);
  tabulon_page_open(options.program_name.c_str());
  PresentIfChanged();
  platform::SetInputPump(Pump);
  const int status = platform::RunProgram(program);
  platform::SetInputPump(nullptr);
  PresentIfChanged();
  tabulon_page_end(status);
  return status;
}

}  // namespace tabulon::host
