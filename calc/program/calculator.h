// The calculator program: start, the build of its window and widgets in
// layer 1, the main loop and the end.
//
// Start (once): Ctrl-Break check off, toolkit started. Build (at the start
// and after every restart): the two console lines, the mouse check, a
// cleared screen, the calculator's two glyphs, the window with its menu,
// information box, labels, 28 keys and two option boxes, and the engine
// reset. A restart first puts back the console attribute of the start, so
// that its build draws exactly the screen of the first. The main loop
// turns left clicks into keys and right clicks into the program menu until
// the off key, "Shut Program" or the host's end request; then the toolkit
// is ended and the program exits with code 0.
#pragma once

#include <cstdint>
#include <string_view>

#include "calc/engine.h"
#include "platform/registers.h"

namespace tabulon {

// The two console lines of every build, also the information box's lines.
inline constexpr std::string_view kTitleLine = "Tabulon";
// The build defines the version line from the project's version (CMakeLists.txt).
inline constexpr std::string_view kVersionLine = TABULON_VERSION_LINE;
// Kept short so that the information box fits the screen beside the pointer.
static_assert(kVersionLine.size() <= 60, "the version line fits the information box");
inline constexpr std::string_view kNoMouseLine = "This program requires a mouse.";

// Widgets of layer 1 by kind and number.
inline constexpr std::uint8_t kCalculatorWindow = 1;
inline constexpr std::uint8_t kIndicatorLabel = 1;  // columns 3-4 of row 3
inline constexpr std::uint8_t kDisplayLabel = 2;    // columns 5-44 of row 3
inline constexpr std::uint8_t kOffKey = kKeyOff;    // key code and push button of OFF

// Two 8 x 16 bitmaps in the video BIOS font format (one byte a pixel row,
// top to bottom, bit 7 leftmost), loaded over the characters 0xFD and 0xFE:
// a radical sign for the square-root key and a raised 2 for the square key.
inline constexpr std::uint8_t CalculatorGlyphs[32] = {
    // 0xFD: bar along the top right, stem down the right, tick at the lower left
    0x00, 0x0F, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0xEC, 0x6C, 0x6C, 0x3C, 0x1C, 0x00, 0x00, 0x00, 0x00,
    // 0xFE: a small 2 in the upper six rows
    0x78, 0xCC, 0x18, 0x30, 0x60, 0xFC, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
};
inline constexpr std::uint8_t kFirstCalculatorGlyph = 0xFD;

struct CalculatorState {
  platform::RegisterRecord GlyphRegisters;  // the calculator's own record for the glyph call
  std::uint8_t StartAttribute = 0;          // CurrentAttribute as the first build found it
};

CalculatorState& Calculator();

// The program's entry, run by the run time (platform::RunProgram): the
// platform's program start, then start, build, loop and end as above.
void RunCalculator();

// The engine's display and indicator outputs bound to the labels of row 3
// (kDisplayLabel, kIndicatorLabel of the current layer).
void BindDisplayLabels();

// The calculator's own records back to program start (its state, the
// options, the engine's registers) and the engine's outputs bound to its
// labels; the first thing RunCalculator does after the platform's program
// start. The layers beneath have theirs in ResetProgram (toolkit/startup.h).
void ResetCalculatorProgram();

// The build, from the console lines to ButtonChoice := 0. Without a mouse
// driver it writes the message, removes DISPLAY.SWP and ends the program.
void BuildCalculator();

enum class LoopOutcome : std::uint8_t { kRestart, kEnd };
// Passes of the main loop until a restart (the widgets already disposed of)
// or the end.
LoopOutcome RunMainLoop();

// MouseHide, EndToolkit and exit code 0.
[[noreturn]] void EndCalculator();

}  // namespace tabulon
