// The terminal input decoder: keys with the PC's scan codes, and the mouse
// reports of the SGR (1006), urxvt (1015), UTF-8 (1005) and X10 encodings.
#include "host/terminal/terminal_input.h"

#include <algorithm>

#include "host/core/pc_keys.h"

namespace tabulon::host {
namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kDel = 0x7F;
constexpr std::uint8_t kBel = 0x07;
constexpr std::uint8_t kCan = 0x18;  // CAN and SUB cancel a control string
constexpr std::uint8_t kSub = 0x1A;
// The 8-bit forms of the introducers (C1 controls), raw or as UTF-8 (C2h then the byte).
constexpr std::uint8_t kSs3Byte = 0x8F;
constexpr std::uint8_t kCsiByte = 0x9B;
constexpr std::uint8_t kStByte = 0x9C;  // string terminator; 7-bit "ESC \"
constexpr std::uint8_t kUtf8C1Lead = 0xC2;
constexpr std::uint8_t kRxvtShift = '$';

using K = NamedKey;

// Keys named by a final letter: "CSI [1;mod] final" and "SS3 final"; rxvt
// gives Shift with an arrow as "CSI a".."CSI d" and Ctrl with it as
// "SS3 a".."SS3 d".
struct FinalKey {
  char final;
  NamedKey key;
};
constexpr FinalKey kFinalKeys[] = {
    {'A', K::kUp},   {'B', K::kDown}, {'C', K::kRight}, {'D', K::kLeft},
    {'H', K::kHome}, {'F', K::kEnd},  {'P', K::kF1},    {'Q', K::kF2},
    {'R', K::kF3},   {'S', K::kF4},   {'Z', K::kShiftTab},
    {'a', K::kUp},   {'b', K::kDown}, {'c', K::kRight}, {'d', K::kLeft},
};
static_assert(sizeof(kFinalKeys) / sizeof(kFinalKeys[0]) == 15, "fifteen keys named by a final letter");

// Keys named by a number: "CSI number [;mod] ~", and rxvt's "CSI number $"
// (Shift), "CSI number ^" (Ctrl) and "CSI number @" (both).
struct NumberKey {
  int number;
  NamedKey key;
};
constexpr NumberKey kNumberKeys[] = {
    {1, K::kHome},  {2, K::kInsert},  {3, K::kDelete},   {4, K::kEnd},
    {5, K::kPageUp}, {6, K::kPageDown}, {7, K::kHome},  {8, K::kEnd},
    {11, K::kF1},   {12, K::kF2},     {13, K::kF3},      {14, K::kF4},
    {15, K::kF5},   {17, K::kF6},     {18, K::kF7},      {19, K::kF8},
    {20, K::kF9},   {21, K::kF10},    {23, K::kF11},     {24, K::kF12},
};
static_assert(sizeof(kNumberKeys) / sizeof(kNumberKeys[0]) == 20, "twenty keys named by a number");

DecodeResult Accept(std::size_t consumed) { return {DecodeStatus::kAccepted, consumed}; }
DecodeResult Reject(std::size_t consumed) { return {DecodeStatus::kRejected, consumed}; }
DecodeResult NeedMore() { return {DecodeStatus::kNeedMore, 0}; }

DecodeResult AcceptKey(PcKey key, std::size_t consumed, TerminalEvent& event) {
  event = TerminalEvent{};
  event.kind = TerminalEvent::Kind::kKey;
  event.scan = key.scan;
  event.ch = key.ch;
  return Accept(consumed);
}

DecodeResult AcceptNothing(std::size_t consumed, TerminalEvent& event) {
  event = TerminalEvent{};
  return Accept(consumed);
}

bool IsPrintable(std::uint8_t b) { return b >= 0x20 && b < kDel; }

const FinalKey* FindFinal(std::uint8_t final) {
  for (const FinalKey& row : kFinalKeys)
    if (static_cast<std::uint8_t>(row.final) == final) return &row;
  return nullptr;
}

// One UTF-8 character. Returns its length, 0 when the bytes end inside it,
// or -(bytes to drop) when it is malformed.
int DecodeUtf8(const std::uint8_t* bytes, std::size_t length, char32_t& code_point) {
  const std::uint8_t lead = bytes[0];
  int size = 0;
  std::uint8_t low = 0x80, high = 0xBF;  // range of the second byte
  if (lead < 0x80) { code_point = lead; return 1; }
  if (lead >= 0xC2 && lead <= 0xDF) size = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) size = 3;
  else if (lead >= 0xF0 && lead <= 0xF4) size = 4;
  else return -1;
  if (lead == 0xE0) low = 0xA0;
  if (lead == 0xED) high = 0x9F;  // no surrogates
  if (lead == 0xF0) low = 0x90;
  if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  code_point = lead & (0xFF >> (size + 1));
  for (int i = 1; i < size; ++i) {
    if (static_cast<std::size_t>(i) >= length) return 0;
    const std::uint8_t b = bytes[i];
    const bool ok = i == 1 ? (b >= low && b <= high) : (b >= 0x80 && b <= 0xBF);
    if (!ok) return -i;
    code_point = (code_point << 6) | (b & 0x3F);
  }
  return size;
}

int ClampCoordinate(long value) {
  return static_cast<int>(std::clamp<long>(value, 1, kMaxReportCoordinate));
}

// Pre: code is the report's button code without the legacy offset of 32:
// bits 0-1 the button (0 left, 1 middle, 2 right, 3 none/release), bit 5
// motion, bits 6-7 wheel and extra buttons. sgr_release: an SGR report
// ending in 'm'.
void MouseReport(TerminalInputState& state, long code, long column, long row, bool sgr_release,
                 TerminalEvent& event) {
  constexpr std::uint8_t kMasks[4] = {kButtonLeft, kButtonMiddle, kButtonRight, 0};
  event = TerminalEvent{};
  event.kind = TerminalEvent::Kind::kMouse;
  event.column = ClampCoordinate(column);
  event.row = ClampCoordinate(row);
  const std::uint8_t mask = kMasks[code & 3];
  if (code & 0xC0) return;  // wheel or extra button: the position alone
  if (code & 0x20) {
    if (mask == 0) event.released = state.held_buttons;  // no button held any more
  } else if (sgr_release || mask == 0) {
    event.released = (sgr_release && mask != 0) ? mask : state.held_buttons;
  } else {
    event.pressed = mask;
  }
  state.held_buttons = static_cast<std::uint8_t>((state.held_buttons & ~event.released) | event.pressed);
}

// Decimal parameters "n;n;n" of a CSI sequence. False for any other byte or
// for more than `capacity` numbers. Numbers are capped, never overflow.
bool ParseNumbers(const std::uint8_t* p, std::size_t length, long* numbers, int capacity, int& count) {
  count = 0;
  if (length == 0) return true;
  long value = 0;
  for (std::size_t i = 0; i <= length; ++i) {
    if (i == length || p[i] == ';') {
      if (count == capacity) return false;
      numbers[count++] = value;
      value = 0;
    } else if (p[i] >= '0' && p[i] <= '9') {
      value = std::min<long>(value * 10 + (p[i] - '0'), 1000000);
    } else {
      return false;
    }
  }
  return true;
}

// Pre: the sequence is "CSI < code ; column ; row (M|m)"; params excludes '<'.
DecodeResult SgrMouse(const std::uint8_t* params, std::size_t length, std::uint8_t final,
                      std::size_t consumed, TerminalInputState& state, TerminalEvent& event) {
  long n[3];
  int count = 0;
  if ((final != 'M' && final != 'm') || !ParseNumbers(params, length, n, 3, count) || count != 3)
    return Reject(consumed);
  MouseReport(state, n[0], n[1], n[2], final == 'm', event);
  return Accept(consumed);
}

// A complete CSI sequence: params are the bytes between "ESC [" and final.
DecodeResult CompleteCsi(const std::uint8_t* params, std::size_t length, std::uint8_t final,
                         std::size_t consumed, TerminalInputState& state, TerminalEvent& event) {
  if (length > 0 && params[0] == '<')
    return SgrMouse(params + 1, length - 1, final, consumed, state, event);
  long n[3];
  int count = 0;
  if (!ParseNumbers(params, length, n, 3, count)) return Reject(consumed);
  if (final == 'M' && count == 3) {  // urxvt: "CSI code+32 ; column ; row M"
    if (n[0] < 32) return Reject(consumed);
    MouseReport(state, n[0] - 32, n[1], n[2], false, event);
    return Accept(consumed);
  }
  const bool number_final = final == '~' || final == kRxvtShift || final == '^' || final == '@';
  if (number_final && count >= 1) {
    if (final == '~' && (n[0] == 200 || n[0] == 201)) {  // paste brackets
      const bool ends = state.in_paste && n[0] == 201;
      state.in_paste = n[0] == 200;
      AcceptNothing(consumed, event);
      if (ends) event.kind = TerminalEvent::Kind::kPasteEnd;
      return Accept(consumed);
    }
    for (const NumberKey& row : kNumberKeys)
      if (row.number == n[0]) return AcceptKey(KeyOf(row.key), consumed, event);
    return Reject(consumed);
  }
  if ((final == 'I' || final == 'O') && count == 0) return AcceptNothing(consumed, event);  // focus
  if (final == 'R' && count == 2 && state.expect_cursor_report) {  // "CSI row ; column R"
    state.expect_cursor_report = false;
    event = TerminalEvent{};
    event.kind = TerminalEvent::Kind::kCursorReport;
    event.row = ClampCoordinate(n[0]);
    event.column = ClampCoordinate(n[1]);
    return Accept(consumed);
  }
  if (const FinalKey* row = FindFinal(final)) return AcceptKey(KeyOf(row->key), consumed, event);
  return Reject(consumed);
}

// Pre: bytes[0..at] start with a CSI introducer of `intro` bytes. True when
// bytes[at] is the "$" that ends rxvt's "CSI number $": elsewhere "$" is an
// intermediate byte, which a final byte must follow, so the digits and signs
// typed after the key would be taken into the sequence and lost with it.
bool EndsRxvtShift(const std::uint8_t* bytes, std::size_t intro, std::size_t at) {
  if (bytes[at] != kRxvtShift || at < intro + 1) return false;
  for (std::size_t i = intro; i < at; ++i)
    if (bytes[i] < '0' || bytes[i] > '9') return false;
  return true;
}

// Pre: bytes start with "CSI M" (legacy mouse report), the introducer
// `intro` bytes; three values follow, each a byte plus 32 or a UTF-8
// character, as the state says.
DecodeResult LegacyMouse(const std::uint8_t* bytes, std::size_t length, std::size_t intro,
                         TerminalInputState& state, TerminalEvent& event) {
  long values[3];
  const std::size_t prefix = intro + 1;
  std::size_t at = prefix;
  for (long& value : values) {
    if (at >= length) return NeedMore();
    if (bytes[at] < 0x20) return Reject(prefix);  // not a report: drop its prefix
    char32_t cp = bytes[at];
    int size = 1;
    if (state.legacy_encoding == LegacyMouseEncoding::kUtf8) {
      size = DecodeUtf8(bytes + at, length - at, cp);
      if (size == 0) return NeedMore();
      if (size < 0) return Reject(prefix);
    }
    value = static_cast<long>(cp) - 32;
    at += static_cast<std::size_t>(size);
  }
  MouseReport(state, values[0], values[1], values[2], false, event);
  return Accept(at);
}

// Pre: bytes start with a CSI introducer of `intro` bytes ("ESC [", 9Bh or
// its UTF-8 form). Grammar: CSI M v v v | CSI [ (A..E) | CSI P* F, where the
// parameter and intermediate bytes P are 20h..3Fh and the final byte F is
// 40h..7Eh (or the "$" of rxvt's "CSI number $").
DecodeResult DecodeCsi(const std::uint8_t* bytes, std::size_t length, std::size_t intro,
                       TerminalInputState& state, TerminalEvent& event) {
  if (length < intro + 1) return NeedMore();
  if (bytes[intro] == 'M') return LegacyMouse(bytes, length, intro, state, event);
  if (bytes[intro] == '[') {  // the Linux console's F1-F5
    if (length < intro + 2) return NeedMore();
    const std::uint8_t letter = bytes[intro + 1];
    if (letter >= 'A' && letter <= 'E')
      return AcceptKey(KeyOf(static_cast<NamedKey>(static_cast<int>(NamedKey::kF1) + letter - 'A')), intro + 2, event);
    return Reject(IsPrintable(letter) ? intro + 2 : intro + 1);
  }
  std::size_t i = intro;
  while (i < length && bytes[i] >= 0x20 && bytes[i] <= 0x3F && !EndsRxvtShift(bytes, intro, i)) ++i;
  if (i >= kMaxSequenceBytes) {
    state.skipping_sequence = true;
    return Reject(i);
  }
  if (i == length) return NeedMore();
  const bool final_byte = (bytes[i] >= 0x40 && bytes[i] <= 0x7E) || EndsRxvtShift(bytes, intro, i);
  if (!final_byte) return Reject(i);  // broken off: drop what came
  return CompleteCsi(bytes + intro, i - intro, bytes[i], i + 1, state, event);
}

// Pre: bytes start with an SS3 introducer of `intro` bytes ("ESC O", 8Fh or
// its UTF-8 form). Grammar: SS3 F, F one byte.
DecodeResult DecodeSs3(const std::uint8_t* bytes, std::size_t length, std::size_t intro, TerminalEvent& event) {
  if (length < intro + 1) return NeedMore();
  const std::uint8_t final = bytes[intro];
  if (!IsPrintable(final)) return Reject(intro);
  if (const FinalKey* row = FindFinal(final)) return AcceptKey(KeyOf(row->key), intro + 1, event);
  // The keypad in application mode: its label 40h below the letter ("SS3 p" the 0).
  PcKey keypad;
  if (KeypadKey(static_cast<char>(final - 0x40), keypad)) return AcceptKey(keypad, intro + 1, event);
  return Reject(intro + 1);
}

// The control strings a terminal may send unasked (a late colour reply
// "OSC 11 ; rgb:... BEL", a DCS reply): OSC, DCS, APC, PM and SOS, each
// introduced by "ESC c" or its C1 byte, skipped whole up to their end
// (SkipControlString).
bool IntroducesString(std::uint8_t esc_final) {
  return esc_final == ']' || esc_final == 'P' || esc_final == '_' || esc_final == '^' || esc_final == 'X';
}

// The C1 control `c1` (80h..9Fh) at the start of bytes, `intro` bytes long
// (1 raw, 2 as UTF-8): CSI and SS3 are sequences, a string introducer
// begins a string to skip, any other carries nothing.
DecodeResult DecodeC1(std::uint8_t c1, std::size_t intro, const std::uint8_t* bytes, std::size_t length,
                      TerminalInputState& state, TerminalEvent& event) {
  if (c1 == kCsiByte) return DecodeCsi(bytes, length, intro, state, event);
  if (c1 == kSs3Byte) return DecodeSs3(bytes, length, intro, event);
  if (IntroducesString(static_cast<std::uint8_t>(c1 - 0x40))) state.skipping_string = true;
  return AcceptNothing(intro, event);
}

// Pre: bytes[0] is Esc. Grammar: ESC [ ... | ESC O F | ESC s (a control
// string) | ESC c (Alt+c) | ESC.
DecodeResult DecodeEscape(const std::uint8_t* bytes, std::size_t length, TerminalInputState& state,
                          TerminalEvent& event) {
  if (length < 2) return NeedMore();
  const std::uint8_t next = bytes[1];
  if (next == '[') return DecodeCsi(bytes, length, 2, state, event);
  if (next == 'O') return DecodeSs3(bytes, length, 2, event);
  if (IntroducesString(next)) {
    state.skipping_string = true;
    return AcceptNothing(2, event);
  }
  if (IsPrintable(next)) {
    const DecodeResult result = AcceptKey(AltKeyOf(next), 2, event);
    event.after_esc = next;
    return result;
  }
  return AcceptKey(KeyOf(NamedKey::kEsc), 1, event);
}

// The rest of an overlong CSI sequence: parameter bytes up to the final one.
DecodeResult SkipSequenceTail(const std::uint8_t* bytes, std::size_t length, TerminalInputState& state) {
  std::size_t i = 0;
  while (i < length && bytes[i] >= 0x20 && bytes[i] <= 0x3F) ++i;
  if (i == length) return Reject(i);
  state.skipping_sequence = false;
  if (bytes[i] >= 0x40 && bytes[i] <= 0x7E) ++i;
  return Reject(i);
}

// Inside a control string: everything up to its end, BEL or ST ("ESC \\",
// 9Ch or its UTF-8 form C2h 9Ch), which goes with it; CAN or SUB cancel it
// and go too. Any other Esc ends the string and begins what comes next, as a
// terminal takes it, and so does a control character that has no place in a
// string (all but BS, HT, LF, VT, FF and CR: Ctrl-C among them). A 9Ch that
// continues a UTF-8 character of the string's text is text. An Esc at the
// end of the bytes waits for the next one.
DecodeResult SkipControlString(const std::uint8_t* bytes, std::size_t length, TerminalInputState& state) {
  auto end = [&](std::size_t consumed) {
    state.skipping_string = false;
    state.string_continuations = 0;
    return Reject(consumed);
  };
  for (std::size_t i = 0; i < length; ++i) {
    const std::uint8_t b = bytes[i];
    if (state.string_continuations > 0 && b >= 0x80 && b <= 0xBF) {
      --state.string_continuations;
      if (state.string_lead == kUtf8C1Lead && b == kStByte) return end(i + 1);
      continue;
    }
    state.string_continuations = 0;
    if (b == kBel || b == kCan || b == kSub || b == kStByte) return end(i + 1);
    if (b == kEsc) {
      if (i + 1 == length) return i > 0 ? Reject(i) : NeedMore();
      return end(bytes[i + 1] == '\\' ? i + 2 : i);
    }
    if (b < 0x20 && (b < 0x08 || b > 0x0D)) return end(i);
    if (b >= 0xC2 && b <= 0xF4) {
      state.string_lead = b;
      state.string_continuations = b <= 0xDF ? 1 : b <= 0xEF ? 2 : 3;
    }
  }
  return Reject(length);
}

DecodeResult DecodeText(const std::uint8_t* bytes, std::size_t length, TerminalEvent& event) {
  char32_t cp = 0;
  const int size = DecodeUtf8(bytes, length, cp);
  if (size == 0) return NeedMore();
  if (size < 0) return Reject(static_cast<std::size_t>(-size));
  event = TerminalEvent{};
  if (cp >= 0xA0) {  // C1 controls (80h..9Fh) carry nothing
    event.kind = TerminalEvent::Kind::kText;
    event.code_point = cp;
  }
  return Accept(static_cast<std::size_t>(size));
}

DecodeResult DecodeOne(const std::uint8_t* bytes, std::size_t length, TerminalInputState& state,
                       TerminalEvent& event) {
  if (state.skipping_string) {
    const DecodeResult skipped = SkipControlString(bytes, length, state);
    if (skipped.consumed > 0 || skipped.status == DecodeStatus::kNeedMore) return skipped;
  }
  if (state.skipping_sequence) {
    const DecodeResult skipped = SkipSequenceTail(bytes, length, state);
    if (skipped.consumed > 0) return skipped;
  }
  const std::uint8_t b = bytes[0];
  if (b == kEsc) return DecodeEscape(bytes, length, state, event);
  if (b >= 0x80 && b <= 0x9F) return DecodeC1(b, 1, bytes, length, state, event);
  if (b == kUtf8C1Lead) {
    if (length < 2) return NeedMore();
    if (bytes[1] >= 0x80 && bytes[1] <= 0x9F) return DecodeC1(bytes[1], 2, bytes, length, state, event);
  }
  if (b == kDel) return AcceptKey(KeyOf(NamedKey::kBackspace), 1, event);
  if (b < 0x20) return AcceptKey(KeyFromControl(b), 1, event);
  PcKey key;
  if (KeyFromCharacter(b, key)) return AcceptKey(key, 1, event);
  return DecodeText(bytes, length, event);
}

}  // namespace

DecodeResult DecodeTerminalInput(const std::uint8_t* bytes, std::size_t length,
                                 TerminalInputState& state, TerminalEvent& event) {
  const DecodeResult result = DecodeOne(bytes, length, state, event);
  if (result.status == DecodeStatus::kAccepted) event.pasted = state.in_paste;
  return result;
}

namespace {

// Decodes what `work` holds from its start and returns where a trailing
// partial sequence begins (length when there is none).
std::size_t DecodeAll(TerminalInputState& decoder, const std::uint8_t* work, std::size_t length,
                      std::vector<TerminalEvent>& events) {
  std::size_t at = 0;
  while (at < length) {
    TerminalEvent event;
    const DecodeResult result = DecodeTerminalInput(work + at, length - at, decoder, event);
    if (result.status == DecodeStatus::kNeedMore) break;
    if (result.status == DecodeStatus::kAccepted && event.kind != TerminalEvent::Kind::kNone)
      events.push_back(event);
    at += std::max<std::size_t>(result.consumed, 1);
  }
  return at;
}

}  // namespace

void FeedTerminalInput(TerminalInputReader& reader, const std::uint8_t* bytes, std::size_t length,
                       std::uint64_t now_ms, std::vector<TerminalEvent>& events) {
  if (length == 0) return;
  const std::size_t held = reader.pending_length;
  std::vector<std::uint8_t> work(reader.pending, reader.pending + held);
  work.insert(work.end(), bytes, bytes + length);
  const std::size_t partial = DecodeAll(reader.decoder, work.data(), work.size(), events);
  // A partial sequence is shorter than kMaxSequenceBytes (the decoder rejects
  // longer ones); the bound is kept here as well.
  const std::size_t rest = std::min(work.size() - partial, kMaxSequenceBytes);
  std::copy(work.end() - static_cast<std::ptrdiff_t>(rest), work.end(), reader.pending);
  if (partial >= held) reader.pending_since_ms = now_ms;  // the partial began in this read
  reader.pending_length = rest;
  reader.last_input_ms = now_ms;
}

namespace {

int WaitUntil(std::uint64_t due, std::uint64_t now_ms) { return now_ms >= due ? 0 : static_cast<int>(due - now_ms); }

int LoneEscWaitMs(const TerminalInputReader& reader, std::uint64_t now_ms) {
  if (reader.pending_length != 1 || reader.pending[0] != kEsc) return -1;
  return WaitUntil(reader.pending_since_ms + kLoneEscTimeoutMs, now_ms);
}

int UnendedWaitMs(const TerminalInputReader& reader, std::uint64_t now_ms) {
  if (!reader.decoder.in_paste && !reader.decoder.skipping_string) return -1;
  return WaitUntil(reader.last_input_ms + kUnendedInputTimeoutMs, now_ms);
}

}  // namespace

void ExpireTerminalInput(TerminalInputReader& reader, std::uint64_t now_ms,
                         std::vector<TerminalEvent>& events) {
  TerminalInputState& decoder = reader.decoder;
  if (LoneEscWaitMs(reader, now_ms) == 0) {
    TerminalEvent event;
    AcceptKey(KeyOf(NamedKey::kEsc), 1, event);
    event.pasted = decoder.in_paste;
    events.push_back(event);
    reader.pending_length = 0;
    decoder.skipping_string = false;  // an Esc without the "\\" of ST: the string's end
  }
  if (UnendedWaitMs(reader, now_ms) != 0) return;
  decoder.skipping_string = false;
  decoder.string_continuations = 0;
  if (decoder.in_paste) {
    decoder.in_paste = false;
    TerminalEvent end;
    end.kind = TerminalEvent::Kind::kPasteEnd;
    events.push_back(end);
  }
}

int TerminalInputWaitMs(const TerminalInputReader& reader, std::uint64_t now_ms) {
  const int esc = LoneEscWaitMs(reader, now_ms), unended = UnendedWaitMs(reader, now_ms);
  if (esc < 0 || unended < 0) return std::max(esc, unended);
  return std::min(esc, unended);
}

void ResetTerminalInput(TerminalInputReader& reader) { reader = TerminalInputReader{}; }

}  // namespace tabulon::host
