#include "host/window/window_input.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "host/core/cp437.h"
#include "host/core/run_core.h"
#include "host/core/typed_keys.h"
#include "host/vga/vga_render.h"
#include "host/window/x_clipboard.h"
#include "host/window/x_connection.h"
#include "platform/input.h"

namespace tabulon::host {
namespace {

using platform::MouseButton;

struct SdlKey {
  SDL_Keycode sdl;
  NamedKey key;
};

// The keys that type no text.
constexpr SdlKey kSdlKeys[] = {
    {SDLK_RETURN, NamedKey::kEnter}, {SDLK_KP_ENTER, NamedKey::kEnter}, {SDLK_BACKSPACE, NamedKey::kBackspace},
    {SDLK_DELETE, NamedKey::kDelete}, {SDLK_HOME, NamedKey::kHome},     {SDLK_END, NamedKey::kEnd},
    {SDLK_LEFT, NamedKey::kLeft},     {SDLK_RIGHT, NamedKey::kRight},   {SDLK_UP, NamedKey::kUp},
    {SDLK_DOWN, NamedKey::kDown},     {SDLK_ESCAPE, NamedKey::kEsc},    {SDLK_TAB, NamedKey::kTab},
    {SDLK_F1, NamedKey::kF1},         {SDLK_F2, NamedKey::kF2},         {SDLK_F3, NamedKey::kF3},
    {SDLK_F4, NamedKey::kF4},         {SDLK_F5, NamedKey::kF5},         {SDLK_F6, NamedKey::kF6},
    {SDLK_F7, NamedKey::kF7},         {SDLK_F8, NamedKey::kF8},         {SDLK_F9, NamedKey::kF9},
    {SDLK_F10, NamedKey::kF10},       {SDLK_F11, NamedKey::kF11},       {SDLK_F12, NamedKey::kF12},
    {SDLK_INSERT, NamedKey::kInsert}, {SDLK_PAGEUP, NamedKey::kPageUp}, {SDLK_PAGEDOWN, NamedKey::kPageDown},
};
static_assert(sizeof(kSdlKeys) / sizeof(kSdlKeys[0]) == 27, "Enter twice, thirteen keys, F1-F12");

std::uint8_t ButtonBit(Uint8 sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT: return static_cast<std::uint8_t>(MouseButton::kLeft);
    case SDL_BUTTON_RIGHT: return static_cast<std::uint8_t>(MouseButton::kRight);
    case SDL_BUTTON_MIDDLE: return static_cast<std::uint8_t>(MouseButton::kMiddle);
    default: return 0;
  }
}

// Window pixel to screen pixel along one axis, clamped to the screen as the
// PC's pointer cannot leave it.
int ScreenPixel(int at, int origin, int shown, int screen) {
  const long long scaled = (static_cast<long long>(at) - origin) * screen / std::max(shown, 1);
  return static_cast<int>(std::clamp<long long>(scaled, 0, screen - 1));
}

// Window coordinates to the cell under them.
void NoteMove(int wx, int wy, WindowInput& input) {
  const ScreenPlacement& p = input.placement;
  input.move_pending = true;
  input.pending_column = ScreenPixel(wx, p.x, p.width, kScreenWidth) / kCellWidth;
  input.pending_row = ScreenPixel(wy, p.y, p.height, kScreenHeight) / kCellHeight;
}

bool PostButton(const SDL_MouseButtonEvent& button, bool down, WindowInput& input) {
  const std::uint8_t bit = ButtonBit(button.button);
  if (bit == 0) return false;
  NoteMove(button.x, button.y, input);
  const bool moved = FlushWindowInput(input);
  const std::uint8_t held = HostButtonsHeld();
  return DeliverHostButtons(static_cast<std::uint8_t>(down ? held | bit : held & ~bit)) || moved;
}

bool PostKey(std::uint8_t scan, std::uint8_t ch, WindowInput& input) {
  FlushWindowInput(input);
  DeliverHostKey(scan, ch);
  return true;
}

bool PostText(const SDL_TextInputEvent& text_event, WindowInput& input) {
  const std::string_view text(text_event.text, strnlen(text_event.text, sizeof text_event.text));
  bool posted = false;
  for (std::size_t i = 0; i < text.size();) {
    std::uint8_t scan = 0, ch = 0;
    if (KeyFromCodePoint(NextCodePoint(text, i), scan, ch)) posted = PostKey(scan, ch, input) || posted;
  }
  return posted;
}

// The clipboard's text for a paste. Through X11 it is read without taking
// the clipboard (x_clipboard.h); a text too large or an owner too slow is
// refused with its notice. With another video driver SDL reads it.
bool ClipboardText(std::string& text) {
  if (XConnectionFd() < 0) {
    char* held = SDL_GetClipboardText();
    text = held ? held : "";
    SDL_free(held);
    return true;
  }
  switch (ReadXClipboard(kMaxPasteBytes, text)) {
    case XClipboardRead::kText: return true;
    case XClipboardRead::kTooLarge: RefuseHostPaste(PasteRefusal::kTooLarge); return false;
    case XClipboardRead::kSlowOwner: RefuseHostPaste(PasteRefusal::kSlowOwner); return false;
    case XClipboardRead::kNoText:
    case XClipboardRead::kUnreachable: break;
  }
  text.clear();
  return true;
}

// Ctrl+V types the clipboard's text key by key (into an input line of a
// program without a key map too, as the terminal types a paste); with a key
// map Ctrl+C copies the program's copy text to the clipboard, without one it
// is a key.
bool ClipboardCommand(const SDL_KeyboardEvent& key, WindowInput& input, bool& posted) {
  const bool ctrl = (key.keysym.mod & KMOD_CTRL) && !(key.keysym.mod & KMOD_ALT);
  const bool copy = key.keysym.sym == SDLK_c && HostTypesKeys();
  if (!ctrl || (!copy && key.keysym.sym != SDLK_v)) return false;
  posted = false;
  if (key.keysym.sym == SDLK_c) {
    const std::string text = HostCopyText();
    if (text.empty() || XConnectionLost()) return true;
    if (SDL_SetClipboardText(text.c_str()) == 0 && XConnectionFd() >= 0) NoteOwnXClipboard();
    return true;
  }
  FlushWindowInput(input);
  std::string text;
  if (!ClipboardText(text)) {
    input.paste_refused = true;
    return true;
  }
  posted = !text.empty();
  if (!DeliverHostPaste(text)) posted = false, input.paste_refused = true;
  return true;
}

bool PostKeyDown(const SDL_KeyboardEvent& key, WindowInput& input) {
  bool posted = false;
  if (ClipboardCommand(key, input, posted)) return posted;
  std::uint8_t scan = 0, ch = 0;
  if (!KeyFromSdlKey(key.keysym.sym, key.keysym.mod, scan, ch)) return false;
  return PostKey(scan, ch, input);
}

}  // namespace

ScreenPlacement PlaceScreenInWindow(int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  ScreenPlacement p;
  const int scale = std::min(width / kScreenWidth, height / kScreenHeight);
  if (scale >= 1) {
    p.width = kScreenWidth * scale;
    p.height = kScreenHeight * scale;
  } else {  // the screen's proportions, 9 : 5
    p.smooth = true;
    const bool width_bound = static_cast<long long>(width) * kScreenHeight <= static_cast<long long>(height) * kScreenWidth;
    p.width = width_bound ? width : std::max(1, height * kScreenWidth / kScreenHeight);
    p.height = width_bound ? std::max(1, width * kScreenHeight / kScreenWidth) : height;
  }
  p.x = (width - p.width) / 2;
  p.y = (height - p.height) / 2;
  return p;
}

bool KeyFromSdlKey(SDL_Keycode key, std::uint16_t modifiers, std::uint8_t& scan, std::uint8_t& ch) {
  PcKey pc;
  bool found = false;
  for (const SdlKey& row : kSdlKeys) {
    if (row.sdl != key) continue;
    const bool shift_tab = key == SDLK_TAB && (modifiers & KMOD_SHIFT);
    pc = KeyOf(shift_tab ? NamedKey::kShiftTab : row.key);
    found = true;
    break;
  }
  // Ctrl with a letter types no text; the BIOS gives the letter's key and
  // the control character 01h-1Ah (Ctrl-C among them: the program turns the
  // Ctrl-Break check off, so it is a key like any other).
  if (!found && (modifiers & KMOD_CTRL) && !(modifiers & KMOD_ALT) && key >= SDLK_a && key <= SDLK_z) {
    pc = KeyFromControl(static_cast<unsigned char>(key - SDLK_a + 1));
    found = true;
  }
  if (!found) return false;
  scan = pc.scan;
  ch = pc.ch;
  return true;
}

bool FlushWindowInput(WindowInput& input) {
  if (!input.move_pending) return false;
  input.move_pending = false;
  return DeliverHostPointer(input.pending_column + 1, input.pending_row + 1);
}

bool ReleaseHeldButtons(WindowInput& input) {
  const bool moved = FlushWindowInput(input);
  return DeliverHostButtons(0) || moved;
}

bool TranslateWindowEvent(const SDL_Event& event, WindowInput& input) {
  switch (event.type) {
    case SDL_MOUSEMOTION: NoteMove(event.motion.x, event.motion.y, input); return false;
    case SDL_MOUSEBUTTONDOWN: return PostButton(event.button, true, input);
    case SDL_MOUSEBUTTONUP: return PostButton(event.button, false, input);
    case SDL_KEYDOWN: return PostKeyDown(event.key, input);
    case SDL_TEXTINPUT: return PostText(event.text, input);
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) return ReleaseHeldButtons(input);
      return false;
    default: return false;
  }
}

}  // namespace tabulon::host
