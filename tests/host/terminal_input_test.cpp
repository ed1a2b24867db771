// The terminal input decoder: keys, every mouse encoding, partial sequences
// across reads, garbage, and the lone Esc.
#include "host/terminal/terminal_input.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace tabulon::host {
namespace {

// Turns an event into text so that a run of events can be compared as one string. Keys show scan
// code and character, so Enter is "key 28/13", and a character of 0 means the key types none. The
// pasted flag is not shown; tests that care about it read the field themselves.
std::string Describe(const TerminalEvent& e) {
  switch (e.kind) {
    case TerminalEvent::Kind::kKey: return "key " + std::to_string(e.scan) + "/" + std::to_string(e.ch);
    case TerminalEvent::Kind::kText: return "text " + std::to_string(static_cast<unsigned>(e.code_point));
    case TerminalEvent::Kind::kMouse: {
      std::string text = "mouse " + std::to_string(e.column) + "," + std::to_string(e.row);
      // Naming std::pair in the first element fixes the list's element type, which the plain
      // braces after it convert to. The order L, M, R and release before press is part of every
      // expected string: a report that frees left and right reads " -L -R", and plain motion
      // leaves just the position.
      for (auto [bit, name] : {std::pair{kButtonLeft, 'L'}, {kButtonMiddle, 'M'}, {kButtonRight, 'R'}}) {
        if (e.released & bit) text += std::string(" -") + name;
        if (e.pressed & bit) text += std::string(" +") + name;
      }
      return text;
    }
    case TerminalEvent::Kind::kCursorReport: return "cursor " + std::to_string(e.column) + "," + std::to_string(e.row);
    case TerminalEvent::Kind::kPasteEnd: return "paste end";
    case TerminalEvent::Kind::kNone: break;
  }
  return "none";
}

// Feeds `bytes` at once, or one byte a read when `bytewise`.
std::string Decode(const std::string& bytes, bool bytewise, TerminalInputReader& reader) {
  // The reader belongs to the caller, so a sequence cut off at the end of one call goes on in the
  // next. Every read is stamped 0 and nothing is expired here, so unfinished input yields no event
  // and the result may be empty.
  std::vector<TerminalEvent> events;
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  if (bytewise) {
    for (std::size_t i = 0; i < bytes.size(); ++i) FeedTerminalInput(reader, data + i, 1, 0, events);
  } else {
    FeedTerminalInput(reader, data, bytes.size(), 0, events);
  }
  std::string text;
  for (const TerminalEvent& e : events) text += (text.empty() ? "" : "; ") + Describe(e);
  return text;
}

// Each feed has its own reader, since state left by the first would colour the second. A
// difference is reported without stopping, and the caller still compares the result of the single
// read with its expected text.
std::string DecodeBothWays(const std::string& bytes) {
  TerminalInputReader whole, bytewise;
  const std::string at_once = Decode(bytes, false, whole);
  EXPECT_EQ(at_once, Decode(bytes, true, bytewise)) << "fed byte by byte";
  return at_once;
}

// The bytes are a std::string so that a case can be put together with +. One made from a plain
// literal would end at a NUL, so no case holds that byte.
struct Case {
  const char* name;
  std::string bytes;
  const char* expected;
};

TEST(TerminalInputTest, KeysHaveThePcScanCodes) {
  // Shift changes the character and not the scan code: "a" is 30/97 and "A" 30/65, "=" is 13/61
  // and "+" 13/43. Cursor and function keys carry character 0, as does Alt+x, while keypad 7
  // shares scan code 71 with Home but keeps its character 55. The bytes C3 A9 give (3 << 6) | 29h
  // = 233, reported as text and not as a key.
  const Case cases[] = {
      {"Enter", "\r", "key 28/13"},
      {"Backspace (DEL)", "\x7f", "key 14/8"},
      {"Backspace (BS)", "\b", "key 14/8"},
      {"Tab", "\t", "key 15/9"},
      {"Ctrl-C is a key", "\x03", "key 46/3"},
      {"letters, digits, signs", "aA1 .+*=", "key 30/97; key 30/65; key 2/49; key 57/32; key 52/46; key 13/43; key 9/42; key 13/61"},
      {"Up Down Right Left", "\x1b[A\x1b[B\x1b[C\x1b[D", "key 72/0; key 80/0; key 77/0; key 75/0"},
      {"cursor keys in application mode", "\x1bOA\x1bOD", "key 72/0; key 75/0"},
      {"Home End (three forms)", "\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~", "key 71/0; key 79/0; key 71/0; key 79/0; key 71/0; key 79/0"},
      {"Delete, Insert", "\x1b[3~\x1b[2~", "key 83/0; key 82/0"},
      {"F1 F4 F5 F10", "\x1bOP\x1bOS\x1b[15~\x1b[21~", "key 59/0; key 62/0; key 63/0; key 68/0"},
      {"Linux console F1", "\x1b[[A", "key 59/0"},
      {"modified arrow", "\x1b[1;5A", "key 72/0"},
      {"keypad Enter and 7", "\x1bOM\x1bOw", "key 28/13; key 71/55"},
      {"Alt+x", "\x1bx", "key 45/0"},
      {"Esc Esc", "\x1b\x1b[A", "key 1/27; key 72/0"},
      {"non-ASCII character", "\xc3\xa9", "text 233"},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeBothWays(c.bytes), c.expected) << c.name;
}

// rxvt-unicode sends Shift, Ctrl and both with a numbered key as "CSI n $",
// "CSI n ^" and "CSI n @", Shift and Ctrl with an arrow as "CSI a".."CSI d"
// and "SS3 a".."SS3 d": the key itself, and what is typed next is a key
// of its own ("$" would otherwise wait for a final byte, taking the digits
// and signs typed after it into the sequence).
TEST(TerminalInputTest, RxvtModifiedKeysAreTheirKeys) {
  // The sequence ends at the "$" when one number stands before it, so the "x" after "CSI 7 $" is
  // typed text, 45/120.
  const Case cases[] = {
      {"Shift+Delete, then digits and signs", "\x1b[3$+34=", "key 83/0; key 13/43; key 4/51; key 5/52; key 13/61"},
      {"Shift+Home, then a final-byte letter", "\x1b[7$x", "key 71/0; key 45/120"},
      {"Ctrl+Delete, Ctrl+Shift+End", "\x1b[3^\x1b[8@1", "key 83/0; key 79/0; key 2/49"},
      {"Shift+F11", "\x1b[23$", "key 133/0"},
      {"Shift+arrows", "\x1b[a\x1b[b\x1b[c\x1b[d", "key 72/0; key 80/0; key 77/0; key 75/0"},
      {"Ctrl+arrows", "\x1bOa\x1bOd", "key 72/0; key 75/0"},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeBothWays(c.bytes), c.expected) << c.name;
}

// Between the brackets of a paste every key is marked as pasted, however
// the paste is split across reads; the brackets themselves are no key.
TEST(TerminalInputTest, KeysOfABracketedPasteAreMarked) {
  for (bool bytewise : {false, true}) {
    TerminalInputReader reader;
    std::vector<TerminalEvent> events;
    const std::string bytes = "1\x1b[200~2.\x03\r\x1b[201~3";
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    // The step is one byte or the whole length, so the same loop makes a single pass when the
    // input is fed at once.
    for (std::size_t i = 0; i < bytes.size(); i += bytewise ? 1 : bytes.size())
      FeedTerminalInput(reader, data + i, bytewise ? 1 : bytes.size(), 0, events);
    std::string marks;
    for (const TerminalEvent& e : events) {
      const bool end = e.kind == TerminalEvent::Kind::kPasteEnd;
      // The raw character goes into the string, so Ctrl-C and Enter inside the paste appear as
      // control characters in the expected text. The opening bracket leaves no event at all,
      // whereas the closing one leaves kPasteEnd, shown as "end".
      marks += end ? std::string("end ") : std::string(1, static_cast<char>(e.ch)) + (e.pasted ? "p " : "t ");
    }
    EXPECT_EQ(marks, "1t 2p .p \x03p \rp end 3t ") << (bytewise ? "byte by byte" : "at once");
  }
}

// The answer to the cursor position query is read while one is awaited,
// however it arrives among keys, and only once: later the same bytes are F3
// with Shift, as xterm sends that key.
TEST(TerminalInputTest, ACursorReportIsReadOnlyWhileOneIsAwaited) {
  for (bool bytewise : {false, true}) {
    TerminalInputReader reader;
    // The decoder does not raise this flag by itself here; the caller does, and the first report
    // lowers it. The report gives the row first, so "12;2R" is row 12, column 2 and prints as
    // "cursor 2,12".
    reader.decoder.expect_cursor_report = true;
    EXPECT_EQ(Decode("1\x1b[12;2R\x1b[1;2R", bytewise, reader), "key 2/49; cursor 2,12; key 61/0");
    EXPECT_FALSE(reader.decoder.expect_cursor_report);
  }
  // With a fresh reader the flag is down, so even numbers that look like a position are read as
  // F3.
  EXPECT_EQ(DecodeBothWays("\x1b[12;3R"), "key 61/0") << "no query asked";
}

TEST(TerminalInputTest, UnknownSequencesAreDroppedWhole) {
  // Where an "a" ends the input, it proves that the sequence took neither too much nor too little.
  // In the invalid UTF-8 case FF is dropped, C3 waits for a continuation byte, and "(" is not one:
  // C3 is lost but "(" is still a key. "\xc2\x85" and "a" are separate literals because a hex
  // escape would swallow the "a" as a further digit.
  const Case cases[] = {
      {"unknown ~ number", "\x1b[99~a", "key 30/97"},
      {"device attributes reply", "\x1b[?1;2ca", "key 30/97"},
      {"unknown final", "\x1b[5;5;5X\x1b[1;2$xa", "key 30/97"},
      {"focus reports", "\x1b[I\x1b[Oa", "key 30/97"},
      {"SGR report with a wrong final", "\x1b[<0;1;1Xa", "key 30/97"},
      {"SGR report with two numbers", "\x1b[<0;1Ma", "key 30/97"},
      {"unknown SS3", "\x1bO~a", "key 30/97"},
      {"invalid UTF-8", "\xff\xc3(a", "key 10/40; key 30/97"},
      {"C1 control as UTF-8", "\xc2\x85" "a", "key 30/97"},
      {"overlong sequence", "\x1b[" + std::string(200, '1') + "ma", "key 30/97"},
      {"sequence broken by a control byte", "\x1b[12\r", "key 28/13"},
      {"X10 report broken by Esc", "\x1b[M\x1b[A", "key 72/0"},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeBothWays(c.bytes), c.expected) << c.name;
}

// Control strings a terminal sends unasked are skipped whole, whatever they
// hold, up to BEL or ST in any of its forms; the 8-bit introducers are the
// sequences their 7-bit forms are, never the digits after them.
TEST(TerminalInputTest, ControlStringsAreSkippedWholeAndEightBitIntroducersAreSequences) {
  // The "1" after most strings shows where skipping stopped, and stands in its own literal so that
  // a hex escape before it does not absorb it. In E2 9C 9C the 9C bytes belong to one character,
  // so they do not act as ST and the "2" after them is still skipped. Enter and Tab are skipped
  // like text, CAN ends the string without a key, and Ctrl-C ends it and is a key.
  const Case cases[] = {
      {"OSC colour reply ended by BEL", "0\x1b]11;rgb:1a1a/2b2b/3c3c\x07" "1", "key 11/48; key 2/49"},
      {"OSC ended by ESC \\", "\x1b]10;rgb:ffff/ffff/ffff\x1b\\" "1", "key 2/49"},
      {"DCS reply ended by ST (9Ch)", "\x1bP1$r0m\x9c" "1", "key 2/49"},
      {"APC, PM and SOS", "\x1b_app\x07\x1b^pm\x07\x1bXsos\x1b\\" "1", "key 2/49"},
      {"8-bit OSC and DCS", "\x9d" "2;t\x07\x90q\x9c" "1", "key 2/49"},
      {"UTF-8 OSC ended by UTF-8 ST", "\xc2\x9d" "0;x\xc2\x9c" "1", "key 2/49"},
      {"9Ch inside a UTF-8 character is text", "\x1b]2;\xe2\x9c\x9c" "2\x07" "1", "key 2/49"},
      {"a string cancelled by CAN", "\x1b]2;12\x18" "1", "key 2/49"},
      {"another Esc ends the string and is read", "\x1b]2;12\x1b[A1", "key 72/0; key 2/49"},
      {"keys inside a string are skipped", "\x1b]2;a\rb\t\x07" "1", "key 2/49"},
      {"Ctrl-C ends a string and is read", "\x1b]2;12\x03" "1", "key 46/3; key 2/49"},
      {"8-bit CSI", "\x9b" "1;2A" "1", "key 72/0; key 2/49"},
      {"8-bit CSI as UTF-8", "\xc2\x9b" "3~" "1", "key 83/0; key 2/49"},
      {"8-bit CSI mouse report", "\x9b<0;5;6M", "mouse 5,6 +L"},
      {"8-bit SS3", "\x8fP" "1", "key 59/0; key 2/49"},
      {"unknown 8-bit CSI", "\x9b" "12;34x" "1", "key 2/49"},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeBothWays(c.bytes), c.expected) << c.name;
}

// A paste or a control string left open ends once no byte has come for a
// while: a stray paste opening takes the keys after it for no longer.
TEST(TerminalInputTest, AnUnendedPasteOrStringEndsAfterTheTimeout) {
  for (const std::string opening : {"\x1b[200~12", "\x1b]11;rgb:"}) {
    SCOPED_TRACE(opening);
    // The byte after Esc tells the two apart: "[" opens the paste, "]" the control string.
    const bool paste = opening[1] == '[';
    TerminalInputReader reader;
    std::vector<TerminalEvent> events;
    FeedTerminalInput(reader, reinterpret_cast<const std::uint8_t*>(opening.data()), opening.size(), 1000, events);
    // Drops the keys already read from inside the paste, so that what follows counts just the
    // events made by expiry.
    events.clear();
    // The wait is what remains since the last byte: 100 ms have passed between 1000 and 1100.
    EXPECT_EQ(TerminalInputWaitMs(reader, 1100), static_cast<int>(kUnendedInputTimeoutMs) - 100);
    ExpireTerminalInput(reader, 1000 + kUnendedInputTimeoutMs - 1, events);
    EXPECT_TRUE(events.empty());
    ExpireTerminalInput(reader, 1000 + kUnendedInputTimeoutMs, events);
    // Ending a paste is announced with an event; an abandoned control string ends silently.
    EXPECT_EQ(events.size(), paste ? 1u : 0u);
    if (paste) {
      EXPECT_EQ(Describe(events[0]), "paste end");
    }
    // -1 means that no timeout is pending.
    EXPECT_EQ(TerminalInputWaitMs(reader, 5000), -1);
    events.clear();
    const std::uint8_t one = '1';
    FeedTerminalInput(reader, &one, 1, 5000, events);
    ASSERT_EQ(events.size(), 1u);
    // A paste still open would mark this key, and a string still open would have swallowed it.
    EXPECT_FALSE(events[0].pasted);
    EXPECT_EQ(Describe(events[0]), "key 2/49");
  }
}

// The report of a button event at (column, row) in each encoding; code as
// the terminal computes it (0 left, 1 middle, 2 right, 3 release, +32 motion).
enum class Encoding { kSgr, kUrxvt, kX10, kUtf8 };

// Two bytes are enough: the largest value passed is 223 + 32 = 255. For column 123 the value is
// 155, giving C2 9B, while column 80 gives 112, a single byte.
std::string Utf8(int value) {
  std::string out;
  if (value < 0x80) {
    out += static_cast<char>(value);
  } else {
    out += static_cast<char>(0xC0 | (value >> 6));
    out += static_cast<char>(0x80 | (value & 0x3F));
  }
  return out;
}

// A left press at (80, 25) is "ESC [ < 0;80;25 M" in SGR, "ESC [ 32;80;25 M" in urxvt, and "ESC [
// M" followed by space, "p", "9" in X10. The sgr_release argument matters to SGR alone, which
// keeps the button's code and marks a release by the final "m"; the others send code 3 and do not
// say which button was let go.
std::string Report(Encoding encoding, int code, int column, int row, bool sgr_release = false) {
  switch (encoding) {
    case Encoding::kSgr:
      return "\x1b[<" + std::to_string(code) + ";" + std::to_string(column) + ";" + std::to_string(row) +
             (sgr_release ? "m" : "M");
    case Encoding::kUrxvt:
      return "\x1b[" + std::to_string(code + 32) + ";" + std::to_string(column) + ";" + std::to_string(row) + "M";
    case Encoding::kX10:
      return std::string("\x1b[M") + static_cast<char>(code + 32) + static_cast<char>(column + 32) +
             static_cast<char>(row + 32);
    case Encoding::kUtf8: return "\x1b[M" + Utf8(code + 32) + Utf8(column + 32) + Utf8(row + 32);
  }
  return "";
}

TEST(TerminalInputTest, EveryMouseEncodingButtonAndCoordinate) {
  struct Button {
    int code;
    char name;
  };
  const Button buttons[] = {{0, 'L'}, {1, 'M'}, {2, 'R'}};
  // 223 is the largest coordinate an X10 byte can carry, as 223 + 32 = 255. Column 123 becomes
  // 9Bh, which outside a report would be the 8-bit CSI, so it checks that coordinate bytes are not
  // taken for introducers.
  const std::pair<int, int> places[] = {{1, 1}, {80, 25}, {41, 13}, {123, 45}, {223, 200}};
  for (Encoding encoding : {Encoding::kSgr, Encoding::kUrxvt, Encoding::kX10, Encoding::kUtf8}) {
    for (const Button& button : buttons) {
      for (auto [column, row] : places) {
        const std::string where = std::to_string(column) + "," + std::to_string(row);
        const std::string bytes = Report(encoding, button.code, column, row) +
                                  Report(encoding, 32 + button.code, column, row) +  // drag
                                  Report(encoding, encoding == Encoding::kSgr ? button.code : 3, column, row, true) +
                                  Report(encoding, 35, column, row);  // motion, no button
        // Drag and the last motion change no button, so they show the position alone. Outside SGR
        // the release names no button, so the expected letter can come only from the decoder's
        // memory of the press.
        const std::string expected = "mouse " + where + " +" + button.name + "; mouse " + where + "; mouse " +
                                     where + " -" + button.name + "; mouse " + where;
        TerminalInputReader whole, bytewise;
        // Both legacy forms open with "ESC [ M", and C2 9B may be two coordinates or one, so the
        // reader has to be told which is in use before it is fed.
        whole.decoder.legacy_encoding = bytewise.decoder.legacy_encoding =
            encoding == Encoding::kUtf8 ? LegacyMouseEncoding::kUtf8 : LegacyMouseEncoding::kBytes;
        const std::string context = "encoding " + std::to_string(static_cast<int>(encoding)) + " button " +
                                    button.name + " at " + where;
        EXPECT_EQ(Decode(bytes, false, whole), expected) << context;
        EXPECT_EQ(Decode(bytes, true, bytewise), expected) << context << ", byte by byte";
      }
    }
  }
}

TEST(TerminalInputTest, MouseCoordinatesAreClampedAndStaleButtonsReleased) {
  // Coordinates are held within 1 to 9999, even for a number too large for 32 bits. In the legacy
  // case a space is 32, so it stands for button 0 or for coordinate 0, which is raised to 1; "!"
  // is 33, or 1; the quote is 34, the right button; "#" is 35, code 3, which frees both held
  // buttons.
  const Case cases[] = {
      {"zero coordinates", "\x1b[<0;0;0M", "mouse 1,1 +L"},
      {"huge coordinates", "\x1b[<0;99999999999999;123456M", "mouse 9999,9999 +L"},
      {"wheel moves only", "\x1b[<64;10;5M", "mouse 10,5"},
      {"motion with no button releases a missed release",
       "\x1b[<0;3;4M\x1b[<35;5;6M", "mouse 3,4 +L; mouse 5,6 -L"},
      {"legacy release releases what is held", "\x1b[M  !\x1b[M\"!!\x1b[M#!!",
       "mouse 1,1 +L; mouse 1,1 +R; mouse 1,1 -L -R"},
      {"press, motion and release in one read", "\x1b[<0;2;2M\x1b[<32;3;2M\x1b[<0;4;2m",
       "mouse 2,2 +L; mouse 3,2; mouse 4,2 -L"},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeBothWays(c.bytes), c.expected) << c.name;
}

TEST(TerminalInputTest, PartialSequencesAreJoinedAcrossReads) {
  // One reader serves all the calls. The first cut falls inside a number, so "1" and "2" must join
  // to column 12, and E2 88 followed by 9A must join to one character, 8730.
  TerminalInputReader reader;
  EXPECT_EQ(Decode("\x1b[<0;1", false, reader), "");
  EXPECT_EQ(Decode("2;5", false, reader), "");
  EXPECT_EQ(Decode("Ma", false, reader), "mouse 12,5 +L; key 30/97");
  EXPECT_EQ(Decode("\xe2\x88", false, reader), "");
  EXPECT_EQ(Decode("\x9a", false, reader), "text 8730");
}

TEST(TerminalInputTest, LoneEscBecomesTheEscKeyAfterTheTimeout) {
  TerminalInputReader reader;
  std::vector<TerminalEvent> events;
  const std::uint8_t esc = 0x1B;
  FeedTerminalInput(reader, &esc, 1, 1000, events);
  EXPECT_TRUE(events.empty());
  // 40 ms of the timeout are gone at 1040. The two expiry calls below pin the limit: one
  // millisecond early gives nothing, the exact moment gives the key.
  EXPECT_EQ(TerminalInputWaitMs(reader, 1040), static_cast<int>(kLoneEscTimeoutMs) - 40);
  ExpireTerminalInput(reader, 1000 + kLoneEscTimeoutMs - 1, events);
  EXPECT_TRUE(events.empty());
  ExpireTerminalInput(reader, 1000 + kLoneEscTimeoutMs, events);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(Describe(events[0]), "key 1/27");
  EXPECT_EQ(TerminalInputWaitMs(reader, 5000), -1);

  // An Esc that the rest of its sequence follows in time is no key.
  events.clear();
  FeedTerminalInput(reader, &esc, 1, 2000, events);
  const std::uint8_t rest[] = {'[', 'B'};
  FeedTerminalInput(reader, rest, 2, 2000 + kLoneEscTimeoutMs / 2, events);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(Describe(events[0]), "key 80/0");

  // A longer partial sequence never times out into keys.
  events.clear();
  const std::uint8_t partial[] = {0x1B, '['};
  FeedTerminalInput(reader, partial, 2, 3000, events);
  // Six seconds pass without effect: once "[" has followed the Esc, the bytes stay pending and no
  // timeout is set, unlike an open paste or control string.
  ExpireTerminalInput(reader, 9000, events);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(TerminalInputWaitMs(reader, 9000), -1);
}

// Random bytes, fed in random pieces, give the same events as fed at once,
// and every event is well formed.
TEST(TerminalInputTest, RandomInputInAnyPiecesDecodesAlike) {
  // The fixed seed makes every run draw the same input, so the round number in a failure is enough
  // to find it again.
  std::mt19937 random(12345);
  // Pieces of real sequences and of UTF-8 make near-valid input common; one byte in four is drawn
  // from all 256 values instead, NUL included, which is harmless as lengths are passed along with
  // the data.
  const std::string alphabet = "\x1b[<;M0123456789mO~a\x80\xc3\xa9\xff";
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    const int length = static_cast<int>(random() % 120);
    for (int i = 0; i < length; ++i)
      bytes += random() % 4 == 0 ? static_cast<char>(random() % 256) : alphabet[random() % alphabet.size()];
    TerminalInputReader whole, pieces;
    const std::string at_once = Decode(bytes, false, whole);
    std::vector<TerminalEvent> events;
    for (std::size_t at = 0; at < bytes.size();) {
      // Pieces are 1 to 7 bytes, cut to what is left, so the position lands exactly on the end and
      // the loop stops.
      const std::size_t piece = std::min<std::size_t>(1 + random() % 7, bytes.size() - at);
      FeedTerminalInput(pieces, reinterpret_cast<const std::uint8_t*>(bytes.data()) + at, piece, 0, events);
      at += piece;
    }
    std::string in_pieces;
    for (const TerminalEvent& e : events) {
      // Joins events just as Decode does, since the two strings are compared; it is done here
      // because the events themselves are needed for the range checks.
      in_pieces += (in_pieces.empty() ? "" : "; ") + Describe(e);
      if (e.kind == TerminalEvent::Kind::kMouse) {
        EXPECT_GE(e.column, 1);
        EXPECT_LE(e.column, kMaxReportCoordinate);
      }
    }
    EXPECT_EQ(at_once, in_pieces) << "round " << round;
    // Bytes held back for an unfinished sequence must stay below the limit whatever garbage came
    // before.
    EXPECT_LT(pieces.pending_length, kMaxSequenceBytes);
  }
}

}  // namespace
}  // namespace tabulon::host
