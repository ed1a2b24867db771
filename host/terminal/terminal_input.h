// Terminal input: the bytes an xterm-compatible terminal sends, decoded into
// keys (BIOS scan code and character, as the PC's keyboard gives them) and
// mouse reports (a cell and the buttons pressed or released there).
//
// Two layers, both pure (no I/O, no clock of their own):
//   DecodeTerminalInput  one sequence at the start of a byte span: accepted
//                        (an event, possibly an empty one), need more (a
//                        partial sequence), or rejected (bytes to drop whole).
//   TerminalInputReader  joins partial sequences across reads, drops unknown
//                        sequences, turns a lone Esc into the Esc key once
//                        the caller's clock says kLoneEscTimeoutMs have passed,
//                        and ends a paste or control string that no byte has
//                        followed for kUnendedInputTimeoutMs.
//
// Control strings the terminal may send unasked (OSC, DCS, APC, PM, SOS, in
// their 7-bit "ESC c" and 8-bit forms) are skipped whole up to BEL or ST;
// the 8-bit CSI and SS3 introducers (9Bh, 8Fh, raw or as UTF-8) are the
// sequences "ESC [" and "ESC O" are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tabulon::host {

// Bits of a button mask, as the mouse driver's button state holds them.
inline constexpr std::uint8_t kButtonLeft = 1;
inline constexpr std::uint8_t kButtonRight = 2;
inline constexpr std::uint8_t kButtonMiddle = 4;

// Mouse coordinates from the terminal are clamped to 1..kMaxReportCoordinate.
inline constexpr int kMaxReportCoordinate = 9999;
// Longest escape sequence kept while waiting for its end; longer ones are
// dropped, and the rest of them up to their final byte with them.
inline constexpr std::size_t kMaxSequenceBytes = 48;
inline constexpr std::uint64_t kLoneEscTimeoutMs = 100;
// A paste whose closing bracket, or a control string whose terminator, has
// not come this long after the last byte is taken as ended (a stray opening
// would otherwise swallow every key, Ctrl-C's meaning among them).
inline constexpr std::uint64_t kUnendedInputTimeoutMs = 500;

struct TerminalEvent {
  enum class Kind : std::uint8_t {
    kNone,   // understood, nothing for the program (focus report, wheel, ...)
    kKey,    // scan, ch
    kText,   // a non-ASCII character: code_point (the host maps it to CP437)
    kMouse,  // column, row, then released and pressed buttons there
    kCursorReport,  // the terminal's answer to a cursor position query: column, row
    kPasteEnd,  // a bracketed paste ended: its closing bracket, or none in time
  };
  Kind kind = Kind::kNone;
  std::uint8_t scan = 0, ch = 0;
  char32_t code_point = 0;
  int column = 1, row = 1;  // terminal cell, 1-based
  std::uint8_t pressed = 0, released = 0;  // button masks
  bool pasted = false;  // a key or character of a bracketed paste, not struck
  // "Esc c" with c printable: Alt+c, or Esc struck with c right behind it
  // (a terminal sends both alike; tmux joins what comes within its escape
  // time). The key is Alt+c; this is c, 0 for any other event.
  std::uint8_t after_esc = 0;
};

enum class DecodeStatus : std::uint8_t { kAccepted, kNeedMore, kRejected };

struct DecodeResult {
  DecodeStatus status = DecodeStatus::kRejected;
  std::size_t consumed = 0;  // bytes used (accepted) or to drop (rejected)
};

// How the legacy "CSI M" mouse reports carry their three values: one byte
// each plus 32 (X10, modes 1000/1002/1003), or one UTF-8 character each
// (mode 1005). SGR (1006) and urxvt (1015) reports are decimal.
enum class LegacyMouseEncoding : std::uint8_t { kBytes, kUtf8 };

struct TerminalInputState {
  LegacyMouseEncoding legacy_encoding = LegacyMouseEncoding::kBytes;
  std::uint8_t held_buttons = 0;  // as the reports so far leave them
  bool skipping_sequence = false;  // inside an overlong CSI: drop to its final byte
  bool in_paste = false;  // between the paste brackets "CSI 200 ~" and "CSI 201 ~"
  // A cursor position query (CSI 6n) is unanswered: the next "CSI row ; col R"
  // is its answer, not the key F3 with modifiers that it also reads as.
  bool expect_cursor_report = false;
  bool skipping_string = false;  // inside a control string: drop to its terminator
  std::uint8_t string_lead = 0, string_continuations = 0;  // a UTF-8 character of the string's text
};

// Decodes the one sequence at the start of bytes[0..length). Between the
// brackets of a paste (bracketed paste mode) keys and characters decode as
// ever, marked as pasted; the closing bracket is a kPasteEnd.
// Pre: length > 0. Never reads past bytes[length - 1]; on kNeedMore nothing
// is consumed and the state is unchanged.
DecodeResult DecodeTerminalInput(const std::uint8_t* bytes, std::size_t length,
                                 TerminalInputState& state, TerminalEvent& event);

struct TerminalInputReader {
  TerminalInputState decoder;
  std::uint8_t pending[kMaxSequenceBytes] = {};  // a partial sequence from earlier reads
  std::size_t pending_length = 0;
  std::uint64_t pending_since_ms = 0;  // when its first byte arrived
  std::uint64_t last_input_ms = 0;     // when the last read arrived
};

// Decodes bytes that arrived at now_ms after what the reader holds, appending
// every event with something for the program to events.
void FeedTerminalInput(TerminalInputReader& reader, const std::uint8_t* bytes, std::size_t length,
                       std::uint64_t now_ms, std::vector<TerminalEvent>& events);

// With no further bytes by now_ms: a lone Esc held kLoneEscTimeoutMs becomes
// the Esc key; a paste or control string left open kUnendedInputTimeoutMs
// after the last byte ends (a paste with a kPasteEnd). Other partial
// sequences wait for the rest of their bytes.
void ExpireTerminalInput(TerminalInputReader& reader, std::uint64_t now_ms,
                         std::vector<TerminalEvent>& events);

// Milliseconds until ExpireTerminalInput has something to do; -1 for never.
int TerminalInputWaitMs(const TerminalInputReader& reader, std::uint64_t now_ms);

void ResetTerminalInput(TerminalInputReader& reader);

}  // namespace tabulon::host
