// The browser page's host: an adapter of the run core (host/core/run_core.h)
// that shows the emulated screen as the VGA draws it in a 720 x 400 canvas,
// with the canvas's mouse and the page's keyboard as the PC's.
//
// The program drives everything through the run core's one wait, as in the
// window host: the page is its display, which presents the screen if it
// changed since the last frame (only the changed cell rows are handed to the
// canvas, with the screen's text for screen readers), and its source, which
// takes the input the page has queued. The page has no descriptor: its
// `block` suspends the program (Asyncify unwinds its stack) until the page
// has input for it, or until the next blink change while something blinks.
// The browser runs freely meanwhile; nothing polls.
//
// The page's side (page_library.js, page.html) queues the DOM's events as
// cells, buttons and key values; this file turns them into the PC's input
// (typed keys go through the program's key map, as in every interactive
// host; with one, the browser's copy and paste take the program's copy text
// and type the pasted text, as the window's Ctrl+C and Ctrl+V do).
// When the run has ended the page shows its exit status.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "host/web/page_host.h"

#include "host/web/page_contract.h"

#include "host/core/cp437.h"
#include "host/core/host.h"
#include "host/core/pc_keys.h"
#include "host/core/screen_glyphs.h"
#include "host/core/run_core.h"
#include "host/core/typed_keys.h"
#include "host/vga/vga_render.h"
#include "platform/input.h"

namespace tabulon::host {

using PageInput = page::Input;

extern "C" {
// page_library.js
void tabulon_page_open(const char* title, int types_keys);
void tabulon_page_present(const std::uint8_t* rgba, int first_line, int lines, const char* text);
void tabulon_page_announce(const char* spoken, const char* copy_text);
void tabulon_page_keys(const char* taken, const char* named);
void tabulon_page_wait(int timeout_ms);  // suspends the program (Asyncify)
void tabulon_page_pause();               // suspends it while the browser runs its pending work
int tabulon_page_take(PageInput* input);
void tabulon_page_take_text(char* text, int size);  // the paste just taken, UTF-8 and a 0
void tabulon_page_end(int status);
void tabulon_page_ignore(const char* name);
}

namespace {

// The longest the program runs without letting the browser paint and take
// events: about a frame.
inline constexpr double kLongestRunMs = 16;

struct PageState {
  VgaFrame frame;                 // what the canvas shows
  std::vector<std::uint8_t> rgba; // the frame's pixels in the canvas's byte order
  double start_ms = 0;            // the blink clock's frame 0
  double resumed_ms = 0;          // when the program last resumed after the browser ran
  GlyphTable glyphs;              // the characters the screen's text shows
};
PageState page;

// ---------------------------------------------------------------------------
// Presenting

std::uint64_t ElapsedMs() { return static_cast<std::uint64_t>(emscripten_get_now() - page.start_ms); }

// The 25 rows as text, each cell the character the screen shows for it
// (a redefined glyph as what it looks like), blank cells as spaces.
std::string ScreenText(const ScreenState& state) {
  UpdateScreenGlyphs(page.glyphs, state.font);
  std::string text;
  for (int row = 0; row < platform::kScreenRows; ++row) {
    for (int column = 0; column < platform::kScreenColumns; ++column)
      AppendCellText(text, page.glyphs, state.cells[(row * platform::kScreenColumns + column) * 2]);
    text += '\n';
  }
  return text;
}

// Hands the cell rows in `rows` (the span from the lowest to the highest) to
// the canvas, with the screen's text when `text` is set; then the number
// the program shows (the calculator's display), for the page to announce
// when it has changed.
void PresentRows(std::uint32_t rows, bool text) {
  const int first = __builtin_ctz(rows), last = 31 - __builtin_clz(rows);
  const std::size_t from = static_cast<std::size_t>(first) * kCellHeight * kScreenWidth;
  const std::size_t to = static_cast<std::size_t>(last + 1) * kCellHeight * kScreenWidth;
  page.rgba.resize(page.frame.pixels.size() * 4);
  for (std::size_t i = from; i < to; ++i) {
    const std::uint32_t pixel = page.frame.pixels[i];
    page.rgba[4 * i] = static_cast<std::uint8_t>(pixel >> 16);
    page.rgba[4 * i + 1] = static_cast<std::uint8_t>(pixel >> 8);
    page.rgba[4 * i + 2] = static_cast<std::uint8_t>(pixel);
    page.rgba[4 * i + 3] = 0xFF;
  }
  const std::string shown = text ? ScreenText(page.frame.current) : std::string();
  tabulon_page_present(page.rgba.data() + 4 * from, first * kCellHeight, (last - first + 1) * kCellHeight,
                       text ? shown.c_str() : nullptr);
  if (text) tabulon_page_announce(HostSpokenText().c_str(), HostCopyText().c_str());
}

void PresentIfChanged() {
  const bool first = !page.frame.drawn;
  std::uint8_t cells_before[platform::kTextPageBytes];
  std::memcpy(cells_before, page.frame.shown.cells, sizeof cells_before);
  const std::uint32_t rows = UpdateFrame(page.frame, ElapsedMs());
  if (rows == 0) return;
  PresentRows(rows, first || std::memcmp(cells_before, page.frame.current.cells, sizeof cells_before) != 0);
}

// ---------------------------------------------------------------------------
// Input

// Pre: none. The one code point `text` holds in UTF-8; U+FFFD for anything
// else (none, several, malformed).
char32_t SingleCodePoint(std::string_view text) {
  if (text.empty()) return 0xFFFD;
  std::size_t end = 0;
  const char32_t cp = NextCodePoint(text, end);
  return end == text.size() ? cp : 0xFFFD;
}

// The PC's key for a DOM key value; false for one the PC keyboard has not.
bool PcKeyOf(const PageInput& input, PcKey& key) {
  const std::string_view name(input.key, strnlen(input.key, sizeof input.key));
  for (const page::DomKey& dom : page::kDomKeys) {
    if (name != dom.name) continue;
    key = KeyOf(dom.key == NamedKey::kTab && (input.modifiers & page::kShift) ? NamedKey::kShiftTab : dom.key);
    return true;
  }
  const char32_t cp = SingleCodePoint(name);
  if ((input.modifiers & page::kCtrl) && ((cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z'))) {
    key = KeyFromControl(static_cast<unsigned char>(cp & 0x1F));  // Ctrl with a letter: 01h-1Ah
    return true;
  }
  return !(input.modifiers & page::kCtrl) && KeyFromCodePoint(cp, key.scan, key.ch);
}

// Posts the page's queued input; true when it posted any.
bool TakePageInput() {
  bool posted = false;
  PageInput input;
  while (tabulon_page_take(&input)) {
    PcKey key;
    switch (input.kind) {
      case page::kMove: posted = DeliverHostPointer(input.column, input.row) || posted; break;
      case page::kButtons:
        posted = DeliverHostButtons(static_cast<std::uint8_t>(input.buttons & (1 | 2 | 4))) || posted;
        break;
      case page::kKey:
        if (!PcKeyOf(input, key)) break;
        DeliverHostKey(key.scan, key.ch);
        posted = true;
        break;
      case page::kNamed:
        DeliverHostNamedKey(input.column);
        posted = true;
        break;
      case page::kPaste: {
        // Held whole by the run core and typed as the program takes keys.
        // One too large to be meant as keys is refused whole: only a byte
        // more than the most a paste may have is copied to tell it so.
        const std::size_t length = static_cast<std::size_t>(input.column > 0 ? input.column : 0);
        std::string text(std::min(length, kMaxPasteBytes + 1) + 1, '\0');
        tabulon_page_take_text(text.data(), static_cast<int>(text.size()));
        text.resize(strnlen(text.data(), text.size()));
        posted = DeliverHostPaste(text) || posted;
        break;
      }
      default: break;
    }
  }
  return posted;
}

// ---------------------------------------------------------------------------
// The adapter

// Lines of text for the page, in a buffer of fixed size: the key map's
// lists are short.
struct PageLines {
  char text[2048] = {};
  std::size_t used = 0;
  void Add(const char* part, char end = '\0') {
    for (; *part && used + 2 < sizeof text; ++part) text[used++] = *part;
    if (end && used + 2 < sizeof text) text[used++] = end;
  }
};

// The DOM keys the key map gives a meaning, one a line, as the page names
// them: a key value ("7", "X", "Enter"), or "Ctrl+" and a small letter.
void AddTakenKeys(PageLines& taken) {
  for (const page::DomKey& dom : page::kDomKeys) {
    const PcKey key = KeyOf(dom.key);
    if (HostKeyHasMeaning(key.scan, key.ch)) taken.Add(dom.name, '\n');
  }
  for (char c = 0x20; c < 0x7F; ++c) {
    PcKey key;
    const char text[] = {c, '\0'};
    if (KeyFromCodePoint(static_cast<unsigned char>(c), key.scan, key.ch) && HostKeyHasMeaning(key.scan, key.ch))
      taken.Add(text, '\n');
  }
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    const PcKey key = KeyFromControl(static_cast<unsigned char>(letter & 0x1F));
    const char text[] = {'C', 't', 'r', 'l', '+', letter, '\0'};
    if (HostKeyHasMeaning(key.scan, key.ch)) taken.Add(text, '\n');
  }
}

// The key map's on-screen keys, one a line: what a screen reader says, a
// tab, the keyboard keys that work it.
void AddNamedKeys(PageLines& named) {
  const char* spoken = nullptr;
  const char* keys = nullptr;
  for (int index = 0; HostKeyName(index, spoken, keys); ++index) {
    named.Add(spoken, '\t');
    named.Add(keys, '\n');
  }
}

bool OpenPage(const HostOptions& options, const HostStart&, std::string&) {
  page = PageState{};
  page.start_ms = page.resumed_ms = emscripten_get_now();
  tabulon_page_open(options.title.c_str(), HostTypesKeys() ? 1 : 0);
  if (HostTypesKeys()) {
    static PageLines taken, named;
    taken = PageLines{};
    named = PageLines{};
    AddTakenKeys(taken);
    AddNamedKeys(named);
    tabulon_page_keys(taken.text, named.text);
  }
  PresentIfChanged();
  return true;
}

// The program is busy without waiting (typed keys being worked): once it
// has run for about a frame the browser gets its turn, to show the frame
// and take the events that came meanwhile.
void LetTheBrowserRun() {
  if (emscripten_get_now() - page.resumed_ms < kLongestRunMs) return;
  tabulon_page_pause();
  page.resumed_ms = emscripten_get_now();
}

// The block of the run core's wait: suspended until the page has input or
// `timeout_ms` has passed; 0: only the browser's turn, when it is due.
void Block(int timeout_ms) {
  if (timeout_ms == 0) return LetTheBrowserRun();
  tabulon_page_wait(timeout_ms);
  page.resumed_ms = emscripten_get_now();
}

bool Take(bool) { return TakePageInput(); }

int NextBlinkMs() { return BlinkTimeoutMs(page.frame.current, ElapsedMs()); }

void ClosePage() { PresentIfChanged(); }

// kind, needs the font, check, open, close, abandon, display, input, block
constexpr HostAdapter kPage = {kPageHost, true, nullptr, OpenPage, ClosePage, nullptr,
                               {PresentIfChanged, NextBlinkMs}, {nullptr, Take, nullptr}, Block};

// Screenshots come from the native programs: the page has no file system of
// the person's to write one into.
bool RefuseScreenshot(const std::string& path, std::string& error) {
  error = "screenshot " + path + ": the browser page writes no files; the native program does";
  return false;
}

}  // namespace

void IgnorePageArgument(const std::string& name) { tabulon_page_ignore(name.c_str()); }

int RunPage(ProgramEntry program, const HostOptions& options) {
  HostOptions page_options = options;
  page_options.write_screenshot = RefuseScreenshot;
  const int status = RunHost(kPage, program, page_options);
  tabulon_page_end(status);
  return status;
}

}  // namespace tabulon::host
