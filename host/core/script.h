// Scripts: the lines that drive a program without a person, in any host.
//
// A script is read a line at a time, as the lines come (a script on a pipe
// that stays open keeps the program running). ParseScriptLine turns one line
// into a command, with no effect; the executor posts the command's input
// events to the platform or writes its dump. The script is a source of the
// run core's one wait (host/core/run_core.h): it is taken when every posted
// event has been applied and held, so a dump shows what the program made of
// all the input before it. At the script's end, or at a bad line, it asks
// the program to end as after its off key; the run then reports the failure
// and exits with status 2.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "host/core/host.h"     // ScreenshotWriter
#include "host/core/pc_keys.h"  // KeyFromName: the names `key` takes
#include "platform/input.h"

namespace tabulon::host {

enum class ScriptVerb : std::uint8_t {
  kNothing,      // a blank line or a comment
  kMove,         // column, row
  kPress,        // button
  kRelease,      // button
  kClick,        // column, row: move, press left, release left
  kRightClick,   // column, row: the same with the right button
  kDrag,         // column, row to column2, row2 with the left button held
  kKey,          // scan, ch
  kType,         // text: each character as a key
  kDumpText,
  kDumpCells,
  kDumpPointer,
  kDumpRow,      // row, columns column..column2
  kScreenshot,   // text: the PNG file's path
  kWait,         // polls
};

struct ScriptCommand {
  ScriptVerb verb = ScriptVerb::kNothing;
  int column = 0, row = 0;    // 1-80, 1-25
  int column2 = 0, row2 = 0;  // drag's end; dump row's last column
  platform::MouseButton button = platform::MouseButton::kLeft;
  std::uint8_t scan = 0, ch = 0;
  std::string text;
  std::uint32_t polls = 0;
};

// Longest line accepted, in bytes; a longer one is a bad line.
inline constexpr std::size_t kMaxScriptLineBytes = 4096;

// Pre: `line` is one line without its line ending; any bytes.
// Grammar (words apart by blanks or tabs; words other than a one-character
// key are case-insensitive; C is a column 1-80, R a row 1-25):
//   line    = blanks | blanks "#" anything | command
//   command = "move" C R | "click" C R | "rclick" C R | "drag" C R C R
//           | ("press" | "release") ("left" | "right" | "middle")
//           | "key" KEYNAME | "type" BLANK TEXT
//           | "dump" ("text" | "cells" | "pointer") | "dump" "row" R C C
//           | "screenshot" PATH | "wait" N
//   KEYNAME = Enter | Home | End | Left | Right | Up | Down | Backspace
//           | Delete | Tab | Esc | Space | F1..F10 | one printable character
//   TEXT    = the rest of the line after the one blank, printable characters
//   PATH    = the rest of the line without surrounding blanks
//   N       = 1..1000000000 polls
// True with the command, or false with the reason in `error`.
bool ParseScriptLine(std::string_view line, ScriptCommand& command, std::string& error);

// Where the lines come from; "-" is standard input. False with a message
// naming the file when it cannot be opened.
bool OpenScriptFile(const std::string& path, std::string& error);
// A script held in memory (a program's own, built from its options).
void OpenScriptText(std::string text);

// Dumps go here (standard output unless a test says otherwise).
void SetScriptOutput(std::FILE* output);
// How a `screenshot` line writes its picture (none: the line fails), and,
// when `blocker` is not empty, the message it fails with instead (the
// standard font is missing, so the screen cannot be drawn).
void SetScriptScreenshots(ScreenshotWriter writer, std::string blocker);

// Performs one command: posts its events or writes its dump. False with the
// reason in `error` when a screenshot or a dump cannot be written.
bool ExecuteScriptCommand(const ScriptCommand& command, std::string& error);

// The verbs whose execution posts input and does nothing else; after one the
// pump hands control back, so that the program sees the input before any
// later line runs.
bool PostsInput(ScriptVerb verb);

// The script as a source of the run core's wait (HostSource). The
// descriptor to poll for more lines: -1 for none (a script held in memory,
// one that has ended or read its end).
int ScriptDescriptor();
// Executes lines until one has posted input (true) or started a wait, or
// the lines that have arrived are used up (false); `ready`: the descriptor
// was readable, so that one read does not block. At the end of the script
// or a bad line it calls platform::RequestProgramEnd() once and reads
// nothing more.
bool TakeScript(bool ready);
// 0 while a `wait` lasts (the program runs on, poll by poll), else -1.
int ScriptDeadlineMs();

bool ScriptEnded();                        // end reached or failed
bool ScriptFailed();                       // a bad line, a failed screenshot or a read error
const std::string& ScriptFailure();        // "script line N: reason: line"

// Closes the source and puts the executor back to its start (tests, hosts).
void ResetScript();

}  // namespace tabulon::host
