// The escape sequences the terminal host sends, by name (ECMA-48 control
// sequences and the DEC private modes of xterm-compatible terminals).
#pragma once

#include <string>

namespace tabulon::host {

inline constexpr const char* kCsi = "\x1b[";  // control sequence introducer

// DEC private modes: set with "CSI ? n h", reset with "CSI ? n l".
enum class DecMode : int {
  kAutoWrap = 7,            // DECAWM: off, so writing the last column never scrolls
  kCursorVisible = 25,      // DECTCEM
  kMouseNormal = 1000,      // report presses and releases
  kMouseButtonEvent = 1002, // and motion while a button is held
  kMouseAnyEvent = 1003,    // and all motion (the hover highlight needs it)
  kMouseSgr = 1006,         // reports as CSI < b ; x ; y M/m, any coordinate
  kAlternateScreen = 1049,  // the alternate screen, the cursor saved and restored
  kBracketedPaste = 2004,   // a paste comes between CSI 200 ~ and CSI 201 ~
};

// SCS: the character set in G0 ("ESC ( F"), which the terminal shows bytes
// 20h-7Eh from: ASCII, or DEC special graphics (the line-drawing set, whose
// bytes 5Fh-7Eh draw lines, corners and a few symbols).
inline constexpr const char* kDesignateAscii = "\x1b(B";
inline constexpr const char* kDesignateLineDrawing = "\x1b(0";

// DECSCUSR ("CSI n SP q") cursor styles.
enum class CursorStyle : int { kTerminalDefault = 0, kSteadyUnderline = 4 };

// Parameters of SGR ("CSI ... m") and ED ("CSI n J").
inline constexpr int kSgrReset = 0;
inline constexpr int kSgrForeground = 38, kSgrBackground = 48;
inline constexpr int kSgrRgb = 2, kSgrIndexed = 5;
inline constexpr int kSgrBlink = 5, kSgrNoBlink = 25;
inline constexpr int kEraseWholeScreen = 2;

inline void AppendDecMode(std::string& out, DecMode mode, bool on) {
  out += kCsi;
  out += '?';
  out += std::to_string(static_cast<int>(mode));
  out += on ? 'h' : 'l';
}

inline void AppendCursorStyle(std::string& out, CursorStyle style) {
  out += kCsi;
  out += std::to_string(static_cast<int>(style));
  out += " q";
}

inline void AppendResetColors(std::string& out) {
  out += kCsi;
  out += std::to_string(kSgrReset);
  out += 'm';
}

inline void AppendClearScreen(std::string& out) {
  out += kCsi;
  out += std::to_string(kEraseWholeScreen);
  out += 'J';
}

}  // namespace tabulon::host
