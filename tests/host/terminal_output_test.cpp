// The terminal renderer's byte stream: minimal diffs, the session's setup and
// teardown, the too-small notice, and that nothing from video memory can
// reach the terminal as a control byte.
#include "host/terminal/terminal_output.h"

#include <gtest/gtest.h>

#include <string>

#include "host/core/cp437.h"
#include "host/core/screen_glyphs.h"
#include "host/terminal/terminal_screen.h"
#include "host/terminal/terminal_session.h"

namespace tabulon::host {
namespace {

constexpr TerminalColor kBlack = kRgbColor | 0x000000;
constexpr TerminalColor kCyan = kRgbColor | 0x00AAAA;
constexpr TerminalColor kWhite = kRgbColor | 0xFFFFFF;

ScreenImage Filled(char32_t glyph, TerminalColor fg, TerminalColor bg) {
  ScreenImage image;
  for (auto& row : image.cells)
    for (TerminalCell& cell : row) cell = TerminalCell{glyph, fg, bg, false};
  return image;
}

// A renderer whose terminal already shows `image`.
RendererState Showing(const ScreenImage& image, int columns = 80, int rows = 25) {
  RendererState state;
  PlaceScreen(state, columns, rows);
  std::string ignored;
  RenderFrame(state, image, CursorRequest{}, ignored);
  return state;
}

std::string Frame(RendererState& state, const ScreenImage& image, CursorRequest cursor = {}) {
  std::string out;
  RenderFrame(state, image, cursor, out);
  return out;
}

TEST(TerminalOutputTest, SetupAndTeardownBytes) {
  const std::string setup =
      "\x1b[?1049h"  // the alternate screen (the normal one and its cursor kept)
      "\x1b[?25l"    // the terminal's cursor hidden
      "\x1b[?7l"     // no automatic wrap: the last column never scrolls
      "\x1b[?1000h"  // mouse: presses and releases
      "\x1b[?1002h"  //   and motion with a button held
      "\x1b[?1003h"  //   and every motion (hover)
      "\x1b[?1006h"  //   as SGR reports (no coordinate limit)
      "\x1b[?2004h"; // a paste comes bracketed
  EXPECT_EQ(SessionSetupBytes(), setup);
  const std::string teardown =
      "\x1b[0m"      // the terminal's own colours
      "\x1b(B"       // ASCII, should a frame have been broken off in the line-drawing set
      "\x1b[?2004l"  // pastes unbracketed again
      "\x1b[?1006l"  // the mouse modes off, in the reverse order
      "\x1b[?1003l"
      "\x1b[?1002l"
      "\x1b[?1000l"
      "\x1b[?7h"     // automatic wrap back on
      "\x1b[?25h"    // the cursor shown
      "\x1b[?1049l"; // back to the normal screen and its cursor
  EXPECT_EQ(SessionTeardownBytes(false), teardown);
  // After the program has shown its cursor, the terminal's own shape returns.
  EXPECT_EQ(SessionTeardownBytes(true),
            "\x1b[0m\x1b(B\x1b[?2004l\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l\x1b[?7h"
            "\x1b[0 q"     // DECSCUSR 0: the default cursor shape
            "\x1b[?25h\x1b[?1049l");
}

TEST(TerminalOutputTest, TheFirstFrameClearsAndPaintsEveryCell) {
  RendererState state;
  PlaceScreen(state, 80, 25);
  const std::string out = Frame(state, Filled(U'x', kWhite, kBlack));
  const std::string start = "\x1b[0m\x1b[2J\x1b[H\x1b[38;2;255;255;255;48;2;0;0;0;25m";
  EXPECT_EQ(out.substr(0, start.size()), start);
  // Every row after the first starts with a move to its first column.
  EXPECT_EQ(out.size(), start.size() + 80 * 25 + (std::string("\x1b[2H").size() * 8 + std::string("\x1b[10H").size() * 16));
  EXPECT_EQ(Frame(state, Filled(U'x', kWhite, kBlack)), "") << "nothing changed, nothing sent";
}

TEST(TerminalOutputTest, AChangeSendsOnlyItsCellsWithTheShortestMoves) {
  ScreenImage image = Filled(U' ', kWhite, kBlack);
  RendererState state = Showing(image);
  image.cells[3][9].glyph = U'A';   // row 4, columns 10 and 11: one run
  image.cells[3][10].glyph = U'B';
  image.cells[3][14].glyph = U'C';  // three unchanged cells later: re-sent, cheaper than a move
  image.cells[3][30].glyph = U'D';  // far on the same row: a column move
  image.cells[7][0].glyph = U'E';   // another row, column 1
  image.cells[7][1].bg = kCyan;     // only the background changes
  EXPECT_EQ(Frame(state, image),
            "\x1b[4;10H" "AB" "   " "C"
            "\x1b[31G" "D"
            "\x1b[8H" "E"
            "\x1b[48;2;0;170;170m" " ");
}

// A terminal without UTF-8 gets one byte a cell: the line-drawing set
// chosen around its glyphs, and ASCII again at the frame's end.
TEST(TerminalOutputTest, ANarrowedFrameIsAsciiWithTheLineDrawingSetAroundItsLines) {
  ScreenImage image = Filled(U' ', kWhite, kBlack);
  RendererState state = Showing(image);
  state.charset = TerminalCharset::kAscii;
  const char32_t kHorizontal = kLineDrawing | U'q';
  for (int c : {9, 10, 12}) image.cells[3][c].glyph = kHorizontal;
  image.cells[3][11].glyph = U'A';
  image.cells[5][0].glyph = U'\u00E9';  // not narrowed: never sent as it is
  EXPECT_EQ(Frame(state, image), "\x1b[4;10H\x1b(0qq\x1b(BA\x1b(0q\x1b[6H\x1b(B?");
  image.cells[3][12].glyph = U'B';
  EXPECT_EQ(Frame(state, image), "\x1b[4;13HB") << "the line's neighbours are not sent again";
}

TEST(TerminalOutputTest, TheScreenIsCentredInALargerTerminal) {
  ScreenImage image = Filled(U' ', kWhite, kBlack);
  RendererState state = Showing(image, 100, 30);
  EXPECT_EQ(state.origin_x, 10);
  EXPECT_EQ(state.origin_y, 2);
  image.cells[0][0].glyph = U'Z';
  EXPECT_EQ(Frame(state, image), "\x1b[3;11HZ");
}

TEST(TerminalOutputTest, TheHardwareCursorIsAnUnderlineAtItsCell) {
  ScreenImage image = Filled(U' ', kWhite, kBlack);
  RendererState state = Showing(image);
  EXPECT_EQ(Frame(state, image, CursorRequest{true, 12, 6}), "\x1b[6;12H\x1b[4 q\x1b[?25h");
  EXPECT_EQ(Frame(state, image, CursorRequest{true, 12, 6}), "");
  image.cells[0][0].glyph = U'Q';  // hidden while cells are drawn, then back
  EXPECT_EQ(Frame(state, image, CursorRequest{true, 12, 6}), "\x1b[?25l\x1b[HQ\x1b[6;12H\x1b[?25h");
  EXPECT_EQ(Frame(state, image, CursorRequest{}), "\x1b[?25l");
}

TEST(TerminalOutputTest, TooSmallNoticeSaysHowToGoOnAndHowToLeave) {
  RendererState state;
  PlaceScreen(state, 30, 10);
  std::string out;
  RenderTooSmall(state, 30, 10, out);
  EXPECT_EQ(out,
            "\x1b[0m\x1b[2J"
            "\x1b[HTabulon needs a terminal of at"
            "\x1b[2Hleast 40 x 12; this one is 30"
            "\x1b[3Hx 10. Enlarge the terminal and"
            "\x1b[4HTabulon comes back; press"
            "\x1b[5HCtrl-C to leave.");
  out.clear();
  RenderTooSmall(state, 6, 2, out);
  EXPECT_EQ(out, "\x1b[0m\x1b[2J\x1b[HTabulo\x1b[2Hneeds") << "cut to the width and the height";
  EXPECT_FALSE(state.shown_valid) << "the screen is repainted when it fits again";
}

// 80 x 24 with the view one row down: screen rows 2-25 on terminal rows
// 1-24; nothing is sent for row 1, nor its cursor.
TEST(TerminalOutputTest, AViewSendsOnlyTheCellsTheTerminalShows) {
  ScreenImage image = Filled(U' ', kWhite, kBlack);
  RendererState state = Showing(image, 80, 24);
  MoveScreen(state, 0, -1);
  const std::string full = Frame(state, image);
  EXPECT_EQ(full.size(), std::string("\x1b[0m\x1b[2J\x1b[H\x1b[38;2;255;255;255;48;2;0;0;0;25m").size() + 80 * 24 +
                             std::string("\x1b[2H").size() * 8 + std::string("\x1b[10H").size() * 15)
      << "a move of the view repaints the rows shown";
  image.cells[0][5].glyph = U'A';   // screen row 1: out of view
  image.cells[1][5].glyph = U'B';   // screen row 2: the terminal's first
  image.cells[24][79].glyph = U'C'; // the last cell
  EXPECT_EQ(Frame(state, image, CursorRequest{true, 3, 1}), "\x1b[1;6HB\x1b[24;80HC");
  EXPECT_EQ(Frame(state, image, CursorRequest{true, 3, 1}), "") << "settled: the hidden row is not compared";
  // Across: 50 columns, the view 30 columns on.
  RendererState narrow = Showing(image, 50, 25);
  MoveScreen(narrow, -30, 0);
  Frame(narrow, image);
  image.cells[2][29].glyph = U'L';  // out of view
  image.cells[2][30].glyph = U'M';
  EXPECT_EQ(Frame(narrow, image), "\x1b[3HM");
}

// A character outside ASCII replaced or drawn: its four neighbours are sent
// again (a wider fallback glyph or a box-drawing stroke may have painted into
// them), in the order a full repaint draws them; an ASCII one alone.
TEST(TerminalOutputTest, ACharacterOutsideAsciiRepaintsItsNeighbours) {
  ScreenImage image = Filled(U' ', kWhite, kBlack);
  image.cells[12][40].glyph = U'\u2302';  // a house, often from a fallback font
  image.cells[12][70].glyph = U'a';
  RendererState state = Showing(image);
  image.cells[12][40].glyph = U'b';
  image.cells[12][70].glyph = U'c';
  EXPECT_EQ(Frame(state, image), "\x1b[12;41H \x1b[13;40H b \x1b[71Gc\x1b[14;41H ");
  image.cells[20][61].glyph = U'\u255F';  // a box-drawing stroke the terminal may run into the next row
  EXPECT_EQ(Frame(state, image), "\x1b[20;62H \x1b[21;61H \u255F \x1b[22;62H ");
  image.cells[12][0].glyph = U'\u2302';
  Frame(state, image);
  image.cells[12][0].glyph = U'd';
  EXPECT_EQ(Frame(state, image), "\x1b[12H \x1b[13Hd \x1b[14H ") << "no neighbour left of the first column";
}

// Pre: bytes is a frame. Fails on any byte that is neither part of an escape
// sequence the renderer makes (CSI params final, final one of H G m J h l q)
// nor printable UTF-8.
void ExpectNoControlBytes(const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b == 0x1B) {
      ASSERT_LT(i + 1, bytes.size());
      ASSERT_EQ(bytes[i + 1], '[') << "at " << i;
      std::size_t j = i + 2;
      while (j < bytes.size() && ((bytes[j] >= '0' && bytes[j] <= '?') || bytes[j] == ' ')) ++j;
      ASSERT_LT(j, bytes.size());
      ASSERT_NE(std::string("HGmJhlq").find(bytes[j]), std::string::npos) << "final " << bytes[j];
      i = j + 1;
      continue;
    }
    ASSERT_TRUE(b >= 0x20 && b != 0x7F) << "control byte " << int(b) << " at " << i;
    if (b < 0x80) {
      ++i;
      continue;
    }
    const int size = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    ASSERT_GE(b, 0xC2) << "not a UTF-8 lead byte at " << i;
    ASSERT_LE(i + size, bytes.size());
    char32_t cp = b & (0x7F >> size);
    for (int k = 1; k < size; ++k) {
      const auto c = static_cast<unsigned char>(bytes[i + k]);
      ASSERT_EQ(c & 0xC0, 0x80);
      cp = (cp << 6) | (c & 0x3F);
    }
    ASSERT_FALSE(cp >= 0x80 && cp < 0xA0) << "C1 control " << cp;
    i += size;
  }
}

TEST(TerminalOutputTest, AllCharactersInAllAttributesSendNoControlByte) {
  char32_t glyphs[256];
  for (int code = 0; code < 256; ++code) glyphs[code] = Cp437ToUnicode(static_cast<std::uint8_t>(code));
  ScreenState screen;
  std::uint8_t* page = screen.cells;
  const AttributeColors colors = MapPalette(platform::kDefaultPalette, ColorMode::kXterm256);
  RendererState state;
  PlaceScreen(state, 80, 25);
  for (bool blink : {false, true}) {
    int cell = 0;
    for (int attribute = 0; attribute < 256; ++attribute) {
      for (int code = 0; code < 256; ++code) {
        page[cell * 2] = static_cast<std::uint8_t>(code);
        page[cell * 2 + 1] = static_cast<std::uint8_t>(attribute);
        const bool last = attribute == 255 && code == 255;
        if (++cell < 2000 && !last) continue;
        screen.blink = blink;
        ScreenImage image;
        ComposeScreen(screen, glyphs, colors, image);
        ExpectNoControlBytes(Frame(state, image));
        cell = 0;
      }
    }
  }
  // The renderer's own guard: control characters in an image become spaces.
  for (char32_t control : {U'\0', U'\a', U'\x1b', U'\x7f', U'\x9b', char32_t(0xD800), char32_t(0x110000)}) {
    std::string out;
    AppendGlyph(control, out);
    EXPECT_EQ(out, " ");
  }
}

}  // namespace
}  // namespace tabulon::host
