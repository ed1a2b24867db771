// Between the emulated PC and the terminal: the frame the terminal should be
// sent for what the machine shows now, and the driver input for what the
// terminal reported. No I/O here: the terminal host writes the frame and
// reads the reports; benchmarks and tests drive the same path directly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/core/screen_capture.h"
#include "host/terminal/terminal_colors.h"
#include "host/core/screen_glyphs.h"
#include "host/terminal/terminal_input.h"
#include "host/terminal/terminal_output.h"
#include "host/terminal/terminal_view.h"

namespace tabulon::host {

struct TerminalBridge {
  ColorMode color_mode = ColorMode::kTrueColor;
  bool too_small = false;           // the terminal cannot show any view: no frames, no pointing
  TerminalView view;                // the part of the screen the terminal shows
  RendererState renderer;
  ScreenState screen;               // the capture the last frame was built from
  ScreenState captured;             // the newest capture, compared with `screen`
  GlyphTable glyphs;
  AttributeColors colors{};         // the terminal colours of `screen`'s palette
  ScreenImage image;                // `screen` as terminal cells, once composed
  std::uint32_t changed_rows = 0;   // rows of `image` composed since the last frame was rendered
  bool composed = false;
  bool composed_narrow = false;     // `image` has the narrowed glyphs (TerminalCharset::kAscii)
  ColorMode composed_mode = ColorMode::kTrueColor;
  std::uint32_t bells_seen = 0;
  std::uint32_t notice_bells = 0;  // the host's own bells: a refused paste
  std::string paste;               // the text of the bracketed paste coming in
  bool view_started = false;        // the view has had its start (StartView) and follows the pointer
  bool suspend_asked = false;       // Ctrl-Z struck: the host suspends the run (SuspendTerminalSession)
};

// A terminal of columns x rows: the view placed (terminal_view.h), the
// renderer told where the screen stands; too small for any view: the notice
// instead, appended to `out`.
void PlaceTerminal(TerminalBridge& bridge, int columns, int rows, std::string& out);

// What the terminal decodes (terminal_output.h); a change repaints everything.
void SetTerminalCharset(TerminalBridge& bridge, TerminalCharset charset);

// Appends the bytes that bring the terminal up to the machine's screen:
// the bells rung since the last frame, then the changed cells and the
// cursor, after the view has followed the pointer. A view starts where the
// program shows its result (HostResultCell) as soon as it shows one, and
// follows the pointer from then on; until then it stays at the screen's
// first cell (a program without a result cell: it follows from the start).
// A terminal that shows the whole screen again has the next view start so
// again.
void BuildFrame(TerminalBridge& bridge, std::string& out);

// Posts the program's input for decoded terminal events: pointer moves (the
// terminal cell mapped through the view onto the screen and clamped to it,
// to DeliverHostPointer, which posts only a changed cell), then the buttons
// held after the report (DeliverHostButtons, which posts what changed); keys as they are; other characters as their code page 437 code
// when they have one. Ctrl-C is the host's own key, struck or inside a
// paste: the program ends as after SIGINT. A bracketed paste is gathered as
// text and handed over whole at its end (DeliverHostPaste: its newlines are
// Enter, its other control keys nothing); one refused rings the bell.
// Cursor reports are the host's, not input. Ctrl-Z struck (not pasted) is
// the host's too: suspend_asked, as the terminal's suspend key would stop
// any job.
void PostTerminalEvents(TerminalBridge& bridge, const std::vector<TerminalEvent>& events);

}  // namespace tabulon::host
