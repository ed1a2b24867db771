// The front ends that put the emulated PC in front of a person or a script.
//
// Every host is an adapter of the one run core (host/core/run_core.h), which sets
// the platform up (font, mouse presence, heap limit, input pump), runs the
// program through the run time (platform::RunProgram) and ends with the
// program's exit status unless it has a reason of its own (a bad script
// line: 2; a signal: 128 + its number); the adapter presents the screen and
// feeds input while it runs. Hosts see only the platform: video memory,
// cursor, font, palette, pointer, and the input they post.
#pragma once

#include <cstddef>
#include <string>

#include "platform/input.h"
#include "platform/runtime.h"

namespace tabulon::host {

using ProgramEntry = void (*)();
struct KeyMap;  // host/core/typed_keys.h

// Writes the current screen as a picture file; false with a message. The
// launcher plugs in the VGA renderer's PNG writer (host/vga/screenshot.h),
// which this folder cannot reach; the page plugs in its refusal.
using ScreenshotWriter = bool (*)(const std::string& path, std::string& error);

struct HostOptions {
  std::string program_name = "tabulon";  // for messages
  std::string title = "Tabulon";          // the window's title: the program's own name
  std::string script;            // --script FILE ("-" = standard input); empty: none
  bool no_mouse = false;         // --no-mouse: the driver is absent
  std::size_t heap_bytes = platform::kDefaultHeapLimit;  // --heap BYTES
  int hold_polls = platform::kDefaultHoldPolls;         // --hold N: polls each input event is held for
  bool window = false;           // --window: the SDL2 window host
  int scale = 0;                 // --scale N; 0 = the largest whole factor that fits
  std::string colors;            // --colors truecolor|256; empty: from the environment
  std::string charset;           // --charset utf-8|ascii; empty: from the locale, else the terminal's answer
  const KeyMap* key_map = nullptr;  // the program's keyboard map for the interactive hosts; none: keys as keys
  ScreenshotWriter write_screenshot = nullptr;  // a script's `screenshot`; none: the line fails
};

// The standard VGA glyphs from the system's console font data
// (/usr/share/consolefonts/default8x16.psf.gz), installed into the platform.
// False with a message naming the file when it is missing or unreadable.
// The page has the same font built in (host/web/page_font.cpp, compiled into
// this folder's library in the page's build).
bool LoadStandardFont(std::string& error);

}  // namespace tabulon::host
