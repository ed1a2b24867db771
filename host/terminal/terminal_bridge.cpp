#include "host/terminal/terminal_bridge.h"

#include <algorithm>
#include <csignal>

#include "host/core/cp437.h"
#include "host/core/pc_keys.h"
#include "host/core/run_core.h"
#include "host/core/typed_keys.h"
#include "host/terminal/terminal_screen.h"
#include "platform/input.h"
#include "platform/video.h"

namespace tabulon::host {
namespace {

constexpr std::uint32_t kMaxBellsPerFrame = 3;
constexpr char kBell = '\a';

void AppendBells(TerminalBridge& bridge, std::string& out) {
  const std::uint32_t bells = platform::Video().bells;
  const std::uint32_t rung = bells - bridge.bells_seen + bridge.notice_bells;
  for (std::uint32_t i = 0; i < rung && i < kMaxBellsPerFrame; ++i) out += kBell;
  bridge.bells_seen = bells;
  bridge.notice_bells = 0;
}

void PostMouse(TerminalBridge& bridge, const TerminalEvent& event) {
  if (bridge.too_small) return;  // no screen to point at
  int column = 1, row = 1;
  ScreenCellAt(bridge.view, event.column, event.row, column, row);
  DeliverHostPointer(column, row);
  DeliverHostButtons(static_cast<std::uint8_t>((HostButtonsHeld() & ~event.released) | event.pressed));
}

// Ctrl-C as the terminal sends it (03h), struck or pasted: inside a paste
// too, so that a paste whose end never comes cannot take it away.
bool IsInterruptKey(const TerminalEvent& event) {
  return event.kind == TerminalEvent::Kind::kKey && event.ch == 0x03;
}

// Ctrl-Z as the terminal sends it in raw mode (1Ah), struck.
bool IsSuspendKey(const TerminalEvent& event) {
  return event.kind == TerminalEvent::Kind::kKey && event.ch == 0x1A && !event.pasted;
}

// A character of a bracketed paste, gathered as text: "Esc c" in it is c
// (the Esc is a control character); a key that types no character (a
// cursor key) adds nothing. Past kMaxPasteBytes nothing more is kept: the
// paste is refused whole at its end.
void GatherPasted(TerminalBridge& bridge, const TerminalEvent& event) {
  if (bridge.paste.size() > kMaxPasteBytes) return;
  if (event.kind == TerminalEvent::Kind::kText) {
    AppendUtf8(bridge.paste, event.code_point);
  } else if (event.kind == TerminalEvent::Kind::kKey) {
    const std::uint8_t ch = event.after_esc != 0 ? event.after_esc : event.ch;
    if (ch != 0) bridge.paste += static_cast<char>(ch);
  }
}

void EndPaste(TerminalBridge& bridge) {
  if (!DeliverHostPaste(bridge.paste)) ++bridge.notice_bells;
  std::string().swap(bridge.paste);
}

// With a key map no Alt key has a meaning, so a struck "Esc c" is taken as
// what a person at a calculator struck: Esc (C), then c, however close
// together.
void PostKey(const TerminalEvent& event) {
  if (event.after_esc != 0 && HostTypesKeys()) {
    const PcKey esc = KeyOf(NamedKey::kEsc);
    DeliverHostKey(esc.scan, esc.ch);
    DeliverHostCharacter(event.after_esc);
    return;
  }
  DeliverHostKey(event.scan, event.ch);
}

}  // namespace

// True once the view has had its start; true when this start moved it.
bool StartViewAtResult(TerminalBridge& bridge, bool& moved) {
  moved = false;
  if (bridge.view_started) return true;
  int column = 0, row = 0;
  if (HostResultCell(column, row)) {
    moved = StartView(bridge.view, column, row, bridge.screen.pointer_column, bridge.screen.pointer_row);
  } else if (HostNamesResultCell()) {
    return false;  // not built yet
  }
  bridge.view_started = true;
  return true;
}

void PlaceTerminal(TerminalBridge& bridge, int columns, int rows, std::string& out) {
  PlaceView(bridge.view, columns, rows);
  if (columns >= kScreenColumns && rows >= kScreenRows) bridge.view_started = false;
  bridge.too_small = !bridge.view.shows;
  PlaceScreen(bridge.renderer, columns, rows);
  MoveScreen(bridge.renderer, bridge.view.x.origin, bridge.view.y.origin);
  if (bridge.too_small) RenderTooSmall(bridge.renderer, columns, rows, out);
}

void SetTerminalCharset(TerminalBridge& bridge, TerminalCharset charset) {
  if (bridge.renderer.charset == charset) return;
  bridge.renderer.charset = charset;
  bridge.renderer.shown_valid = false;
}

namespace {

// The capture as terminal cells: where font, palette, blink switch, colour
// mode and charset are those of the last composition, only the cells that
// changed (most frames: a key lit, the display), else every cell.
void ComposeCapture(TerminalBridge& bridge) {
  const bool narrow = bridge.renderer.charset == TerminalCharset::kAscii;
  const bool same_look = bridge.composed && narrow == bridge.composed_narrow &&
                         bridge.color_mode == bridge.composed_mode && SameLook(bridge.captured, bridge.screen);
  if (!same_look) {
    UpdateScreenGlyphs(bridge.glyphs, bridge.captured.font);
    bridge.colors = MapPalette(bridge.captured.palette, bridge.color_mode);
  }
  const auto& glyphs = narrow ? bridge.glyphs.narrow : bridge.glyphs.of;
  if (same_look) {
    bridge.changed_rows |= ComposeScreenChanges(bridge.screen, bridge.captured, glyphs, bridge.colors, bridge.image);
  } else {
    ComposeScreen(bridge.captured, glyphs, bridge.colors, bridge.image);
    bridge.changed_rows = kEveryRow;
  }
  bridge.screen = bridge.captured;
  bridge.composed = true;
  bridge.composed_narrow = narrow;
  bridge.composed_mode = bridge.color_mode;
}

}  // namespace

void BuildFrame(TerminalBridge& bridge, std::string& out) {
  CaptureScreen(bridge.captured);
  // Nothing changed since a frame the terminal shows whole: the bells only.
  const bool unchanged = bridge.composed && bridge.renderer.shown_valid && bridge.view_started &&
                         !bridge.too_small && bridge.captured == bridge.screen;
  if (!unchanged) ComposeCapture(bridge);
  AppendBells(bridge, out);
  if (unchanged || bridge.too_small) return;
  CursorRequest cursor;
  cursor.visible = bridge.screen.cursor_visible;
  cursor.column = bridge.screen.cursor_column + 1;
  cursor.row = bridge.screen.cursor_row + 1;
  bool moved = false;
  if (StartViewAtResult(bridge, moved) && !moved)
    moved = FollowPointer(bridge.view, bridge.screen.pointer_column, bridge.screen.pointer_row);
  if (moved) MoveScreen(bridge.renderer, bridge.view.x.origin, bridge.view.y.origin);
  RenderFrame(bridge.renderer, bridge.image, cursor, out, bridge.changed_rows);
  bridge.changed_rows = 0;
}

void PostTerminalEvents(TerminalBridge& bridge, const std::vector<TerminalEvent>& events) {
  for (const TerminalEvent& event : events) {
    if (IsInterruptKey(event)) {
      EndHostAs(SIGINT);
      continue;
    }
    if (IsSuspendKey(event)) {
      bridge.suspend_asked = true;
      continue;
    }
    if (event.kind == TerminalEvent::Kind::kPasteEnd) {
      EndPaste(bridge);
      continue;
    }
    // A mouse report inside a paste is text, not a click.
    if (event.pasted) {
      GatherPasted(bridge, event);
      continue;
    }
    if (event.kind == TerminalEvent::Kind::kMouse) PostMouse(bridge, event);
    // A character outside ASCII: its code page 437 code, if it has one.
    if (event.kind == TerminalEvent::Kind::kText) DeliverHostCharacter(event.code_point);
    if (event.kind == TerminalEvent::Kind::kKey) PostKey(event);
  }
}

}  // namespace tabulon::host
