// The terminal host end to end: a program run under a pseudo-terminal whose
// output a real terminal emulator (libvterm) reads, with mouse reports and
// keys sent as a terminal sends them.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "host/core/console_font.h"
#include "host/core/cp437.h"
#include "host/terminal/terminal_colors.h"
#include "host/core/screen_glyphs.h"
#include "host/terminal/terminal_input.h"
#include "platform/memory.h"
#include "platform/video.h"
#include "tests/support/scratch_dir.h"

namespace tabulon::host {
namespace {

constexpr int kTimeoutMs = 10000;

struct Launch {
  std::string program = TERMINAL_TEST_PROGRAM;
  std::vector<std::string> args;
  std::vector<std::string> env = {"TERM=xterm-256color", "COLORTERM=truecolor"};
  int columns = 100, rows = 30;
  bool utf8 = true;     // the terminal decodes UTF-8 (else each byte is a character, as Latin-1)
  bool answers = true;  // the terminal answers queries (the cursor position), as a terminal does
};

// A pseudo-terminal with a program in it and libvterm as the terminal.
class PtyTerminal {
 public:
  ~PtyTerminal() {
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
    if (vt_) vterm_free(vt_);
  }

  void Start(const Launch& launch, const std::string& directory) {
    columns_ = launch.columns, rows_ = launch.rows;
    vt_ = vterm_new(rows_, columns_);
    vterm_set_utf8(vt_, launch.utf8 ? 1 : 0);
    if (launch.answers) vterm_output_set_callback(vt_, &PtyTerminal::OnAnswer, this);
    screen_ = vterm_obtain_screen(vt_);
    callbacks_.settermprop = &PtyTerminal::OnProperty;
    callbacks_.bell = &PtyTerminal::OnBell;
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
    initial_modes_ = DefaultModes();
    struct winsize size {};
    size.ws_col = static_cast<unsigned short>(columns_), size.ws_row = static_cast<unsigned short>(rows_);
    pid_ = ::forkpty(&master_, nullptr, &initial_modes_, &size);
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) Exec(launch, directory);
  }

  void Pump(int timeout_ms) {
    struct pollfd fd = {master_, POLLIN, 0};
    while (::poll(&fd, 1, timeout_ms) > 0) {
      char bytes[8192];
      const ssize_t n = ::read(master_, bytes, sizeof(bytes));
      if (n <= 0) return;
      output_.append(bytes, static_cast<std::size_t>(n));
      vterm_input_write(vt_, bytes, static_cast<std::size_t>(n));
      timeout_ms = 0;
    }
  }

  bool WaitFor(const std::function<bool()>& done, int timeout_ms = kTimeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      Pump(20);
    }
    return true;
  }

  bool WaitForText(int row, const std::string& text) {
    return WaitFor([&] { return Row(row).find(text) != std::string::npos; });
  }

  void Send(const std::string& bytes) { ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  // Long input a piece at a time, taking the output between pieces (a
  // terminal that stopped reading would stop the program writing).
  void SendInPieces(const std::string& bytes) {
    for (std::size_t at = 0; at < bytes.size(); at += 1024) {
      Send(bytes.substr(at, 1024));
      Pump(0);
    }
  }
  // Takes the output for timeout_ms.
  void PumpFor(int timeout_ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end) Pump(20);
  }
  void Signal(int number) {
    if (pid_ > 0) ::kill(pid_, number);  // never -1: that reaches every process
  }

  void Resize(int columns, int rows) {
    columns_ = columns, rows_ = rows;
    vterm_set_size(vt_, rows, columns);
    struct winsize size {};
    size.ws_col = static_cast<unsigned short>(columns), size.ws_row = static_cast<unsigned short>(rows);
    ::ioctl(master_, TIOCSWINSZ, &size);
  }

  // True once the program is stopped.
  bool WaitStopped() {
    int status = 0;
    return WaitFor([&] { return ::waitpid(pid_, &status, WNOHANG | WUNTRACED) == pid_ && WIFSTOPPED(status); });
  }

  // The exit status, or -1 when the program does not end in time.
  int WaitExit() {
    int status = 0;
    const bool ended = WaitFor([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; });
    if (!ended) return -1;
    exited_ = true;
    Pump(100);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  }

  VTermScreenCell Cell(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    return cell;
  }

  // Row `row` (0-based) as UTF-8, without trailing blanks.
  std::string Row(int row) const {
    std::string text;
    for (int column = 0; column < columns_; ++column) {
      const char32_t ch = Cell(row, column).chars[0];
      AppendUtf8(text, ch == 0 ? U' ' : ch);
    }
    return text.erase(text.find_last_not_of(' ') + 1);
  }

  platform::Rgb Rgb(VTermColor color) const {
    vterm_screen_convert_color_to_rgb(screen_, &color);
    return {color.rgb.red, color.rgb.green, color.rgb.blue};
  }

  // Where an ASCII text first shows (0-based row and column), or {-1, -1}.
  VTermPos Find(const std::string& text) const {
    for (int row = 0; row < rows_; ++row) {
      std::u32string cells;
      for (int column = 0; column < columns_; ++column) cells += Cell(row, column).chars[0];
      const std::size_t at = cells.find(std::u32string(text.begin(), text.end()));
      if (at != std::u32string::npos) return VTermPos{row, static_cast<int>(at)};
    }
    return VTermPos{-1, -1};
  }

  VTermPos Cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos;
  }

  struct termios CurrentModes() const {
    struct termios modes {};
    ::tcgetattr(master_, &modes);
    return modes;
  }

  const struct termios& InitialModes() const { return initial_modes_; }
  const std::string& Output() const { return output_; }
  bool altscreen = false, cursor_visible = true;
  int mouse = 0, cursor_shape = 0, bells = 0;

 private:
  static struct termios DefaultModes() {
    int master = -1, slave = -1;
    struct termios modes {};
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
      ::tcgetattr(slave, &modes);
      ::close(master), ::close(slave);
    }
    return modes;
  }

  [[noreturn]] static void Exec(const Launch& launch, const std::string& directory) {
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    ::unsetenv("COLORTERM");
    for (const std::string& setting : launch.env) ::putenv(const_cast<char*>(setting.c_str()));
    std::vector<char*> argv = {const_cast<char*>(launch.program.c_str())};
    for (const std::string& arg : launch.args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }

  static int OnProperty(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<PtyTerminal*>(user);
    if (prop == VTERM_PROP_ALTSCREEN) self->altscreen = value->boolean;
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible = value->boolean;
    if (prop == VTERM_PROP_MOUSE) self->mouse = value->number;
    if (prop == VTERM_PROP_CURSORSHAPE) self->cursor_shape = value->number;
    return 1;
  }

  // What the terminal says back (a cursor report) goes to the program.
  static void OnAnswer(const char* bytes, std::size_t length, void* user) {
    const int master = static_cast<PtyTerminal*>(user)->master_;
    if (master >= 0 && ::write(master, bytes, length) < 0) ADD_FAILURE() << "the answer was not sent";
  }

  static int OnBell(void* user) {
    ++static_cast<PtyTerminal*>(user)->bells;
    return 1;
  }

  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermScreenCallbacks callbacks_{};
  struct termios initial_modes_ {};
  pid_t pid_ = -1;
  int master_ = -1;
  bool exited_ = false;
  int columns_ = 0, rows_ = 0;
  std::string output_;
};

class TerminalEndToEndTest : public ::testing::Test {
 protected:
  bool Exists(const char* name) const {
    struct stat info {};
    return ::stat((directory_ + "/" + name).c_str(), &info) == 0;
  }

  // Starts the program and waits for its screen (centred: origin ox, oy).
  void StartDrawn(PtyTerminal& terminal, const Launch& launch = {}) {
    terminal.Start(launch, directory_);
    ASSERT_TRUE(terminal.WaitForText((launch.rows - 25) / 2, "Terminal test")) << terminal.Output();
  }

  // The program's screen as it dumped it (screen.bin).
  std::vector<std::uint8_t> Dump(PtyTerminal& terminal) {
    ::unlink((directory_ + "/screen.bin").c_str());
    terminal.Send("d");
    EXPECT_TRUE(terminal.WaitFor([&] { return Exists("screen.bin"); }));
    std::ifstream file(directory_ + "/screen.bin", std::ios::binary);
    std::vector<std::uint8_t> page(platform::kTextPageBytes);
    file.read(reinterpret_cast<char*>(page.data()), platform::kTextPageBytes);
    return page;
  }

  const support::ScratchDir scratch_{support::ScratchDir::kStayOut};
  const std::string directory_ = scratch_.path().string();
};

// The SGR report of a button event at terminal cell (column, row), 1-based.
std::string Sgr(int code, int column, int row, bool release = false) {
  return "\x1b[<" + std::to_string(code) + ";" + std::to_string(column) + ";" + std::to_string(row) +
         (release ? "m" : "M");
}

std::string Click(int column, int row) { return Sgr(0, column, row) + Sgr(0, column, row, true); }

bool SameRgb(platform::Rgb a, platform::Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// Every cell the terminal shows is the program's video memory: the
// character through the loaded font, the colours through the palette (the
// program remaps register 1 and turns blinking off), the pointer on top.
void ExpectScreenIs(const PtyTerminal& terminal, const std::vector<std::uint8_t>& page, int ox, int oy,
                    ColorMode mode, int pointer_column, int pointer_row) {
  FontGlyphs standard{};
  std::string error;
  ASSERT_TRUE(ReadConsoleFont(kConsoleFontPath, standard, error)) << error;
  std::uint8_t palette[16];
  std::copy(platform::kDefaultPalette, platform::kDefaultPalette + 16, palette);
  palette[1] = 0x26;
  int mismatches = 0;
  for (int r = 0; r < platform::kScreenRows; ++r) {
    for (int c = 0; c < platform::kScreenColumns; ++c) {
      const std::uint8_t code = page[platform::TextCellOffset(c + 1, r + 1)];
      std::uint8_t attribute = page[platform::TextCellOffset(c + 1, r + 1) + 1];
      if (c + 1 == pointer_column && r + 1 == pointer_row) attribute ^= 0x77;
      char32_t glyph = Cp437ToUnicode(code);
      if (code == 0xFA) glyph = U'\u2022';
      if (code == 0xFB) glyph = U'\u2715';
      if (code == 0xFD) glyph = U'\u221A';
      if (code == 0xFE) glyph = U'\u00B2';
      const VTermScreenCell cell = terminal.Cell(oy + r, ox + c);
      const char32_t shown = cell.chars[0] == 0 ? U' ' : cell.chars[0];
      const platform::Rgb fg = platform::PaletteValueToRgb(palette[attribute & 15]);
      const platform::Rgb bg = platform::PaletteValueToRgb(palette[attribute >> 4]);
      // In 256 colours the index is compared (libvterm's grey ramp is not xterm's).
      const bool same_colors =
          mode == ColorMode::kXterm256
              ? VTERM_COLOR_IS_INDEXED(&cell.fg) && VTERM_COLOR_IS_INDEXED(&cell.bg) &&
                    cell.fg.indexed.idx == NearestXterm256(fg) && cell.bg.indexed.idx == NearestXterm256(bg)
              : SameRgb(terminal.Rgb(cell.fg), fg) && SameRgb(terminal.Rgb(cell.bg), bg);
      const bool same = shown == glyph && same_colors;
      if (!same && ++mismatches <= 5)
        ADD_FAILURE() << "cell " << c + 1 << "," << r + 1 << ": code " << int(code) << " attribute " << int(attribute)
                      << " shown as U+" << std::hex << unsigned(shown);
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST_F(TerminalEndToEndTest, ShowsVideoMemoryCentredInTrueColor) {
  PtyTerminal terminal;
  StartDrawn(terminal);
  EXPECT_TRUE(terminal.altscreen);
  EXPECT_FALSE(terminal.cursor_visible);
  EXPECT_EQ(terminal.mouse, VTERM_PROP_MOUSE_MOVE);
  EXPECT_EQ(terminal.Row(3).substr(10), "\u2022\u2715\u221A\u00B2") << "the four redefined glyphs";
  const std::vector<std::uint8_t> page = Dump(terminal);
  terminal.Pump(100);
  ExpectScreenIs(terminal, page, 10, 2, ColorMode::kTrueColor, 41, 13);
}

// 256 colours when COLORTERM does not promise 24-bit colour, or when
// --colors 256 says so whatever it promises.
TEST_F(TerminalEndToEndTest, ShowsVideoMemoryIn256Colors) {
  Launch from_environment;
  from_environment.env = {"TERM=xterm-256color"};
  Launch from_option;
  from_option.args = {"--colors", "256"};
  for (Launch launch : {from_environment, from_option}) {
    PtyTerminal terminal;
    launch.columns = 80, launch.rows = 25;
    StartDrawn(terminal, launch);
    const std::vector<std::uint8_t> page = Dump(terminal);
    terminal.Pump(100);
    ExpectScreenIs(terminal, page, 0, 0, ColorMode::kXterm256, 41, 13);
    terminal.Send("q");
    EXPECT_EQ(terminal.WaitExit(), 0);
  }
}

bool HasByteAbove7F(const std::string& bytes) {
  return std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// In a locale that is not UTF-8 the terminal is asked whether it decodes
// UTF-8; one that does gets UTF-8, one that draws each byte of it as a
// character (Latin-1) or does not answer gets ASCII with its line-drawing
// set. A UTF-8 locale needs no question, and --charset overrides both.
TEST_F(TerminalEndToEndTest, TheCharsetIsTheLocalesOrTheTerminalsAnswer) {
  struct Case {
    const char* name;
    const char* locale;
    std::vector<std::string> args;
    bool utf8_terminal, answers;
    bool asked, utf8_sent;
    const char* glyphs;  // row 3 from column 11: FAh FBh FDh FEh as the terminal shows them
  };
  const Case cases[] = {
      // name                     locale             args                   utf8   answers asked  utf8 out
      {"C, a UTF-8 terminal", "LC_ALL=C", {}, true, true, true, true, "\u2022\u2715\u221A\u00B2"},
      {"C, a Latin-1 terminal", "LC_ALL=C", {}, false, true, true, false, "\u00B7xv2"},
      {"C, no answer", "LC_ALL=C", {}, true, false, true, false, "\u00B7xv2"},
      {"UTF-8 locale", "LC_ALL=C.UTF-8", {}, true, false, false, true, "\u2022\u2715\u221A\u00B2"},
      {"--charset ascii", "LC_ALL=C.UTF-8", {"--charset", "ascii"}, true, true, false, false, "\u00B7xv2"},
      {"--charset utf-8", "LC_ALL=C", {"--charset", "utf-8"}, true, false, false, true, "\u2022\u2715\u221A\u00B2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyTerminal terminal;
    Launch launch;
    launch.env.push_back(c.locale);
    launch.args = c.args;
    launch.utf8 = c.utf8_terminal;
    launch.answers = c.answers;
    StartDrawn(terminal, launch);
    ASSERT_TRUE(terminal.WaitForText(29, "")) << "rows 10-25: every code";
    terminal.Pump(200);
    // The question: a two-byte character at the start of a line, where is the cursor?
    const std::string question = "\r\xC3\xA9\x1b[6n";
    std::string sent = terminal.Output();
    const std::size_t asked_at = sent.find(question);
    EXPECT_EQ(asked_at != std::string::npos, c.asked);
    if (asked_at != std::string::npos) sent.erase(asked_at, question.size());
    EXPECT_EQ(HasByteAbove7F(sent), c.utf8_sent);
    EXPECT_EQ(terminal.Row(3).substr(10), c.glyphs);
    EXPECT_EQ(terminal.Row(2).find("Terminal test"), 10u) << "every glyph one cell: " << terminal.Row(2);
    terminal.Send("q");
    EXPECT_EQ(terminal.WaitExit(), 0);
  }
}

TEST_F(TerminalEndToEndTest, MouseReportsReachTheProgramInOrder) {
  PtyTerminal terminal;
  StartDrawn(terminal);  // origin: column 10, row 2 (0-based)
  // Press, drag and release in one write: the program sees the press, the
  // two moves (the release is one cell further) and the release.
  terminal.Send(Sgr(0, 26, 8) + Sgr(32, 27, 8) + Sgr(0, 28, 8, true));
  ASSERT_TRUE(terminal.WaitForText(6, "left 18,6"));
  EXPECT_TRUE(terminal.WaitForText(8, "PMMR")) << terminal.Row(8);
  // The pointer: its cell in the attribute XOR 77h (07h -> 70h: black on grey).
  const VTermScreenCell pointed = terminal.Cell(7, 27);
  EXPECT_TRUE(SameRgb(terminal.Rgb(pointed.bg), {0xAA, 0xAA, 0xAA}));
  EXPECT_TRUE(SameRgb(terminal.Rgb(pointed.fg), {0x00, 0x00, 0x00}));
  // A legacy (X10) report, and positions outside the screen clamped to it.
  terminal.Send(std::string("\x1b[M") + char(32 + 0) + char(32 + 30) + char(32 + 9) + "\x1b[M" + char(32 + 3) +
                char(32 + 30) + char(32 + 9));
  EXPECT_TRUE(terminal.WaitForText(6, "left 20,7"));
  terminal.Send(Click(1, 1));
  EXPECT_TRUE(terminal.WaitFor([&] { return terminal.Row(6) == std::string(10, ' ') + "left 1,1"; }));
  terminal.Send(Click(100, 30));
  EXPECT_TRUE(terminal.WaitForText(6, "left 80,25"));
}

TEST_F(TerminalEndToEndTest, KeysArriveWithTheirScanCodes) {
  PtyTerminal terminal;
  StartDrawn(terminal);
  terminal.Send("\r\x1b[Ax\x04\x1b[3~\x1bOP\x1b[99~");
  terminal.Send("\x1b[");  // a sequence split across two writes
  terminal.Pump(50);
  terminal.Send("B");
  EXPECT_TRUE(terminal.WaitForText(7, "28/13 72/0 45/120 32/4 83/0 59/0 80/0")) << terminal.Row(7);
  // A paste: its characters as keys, its newline Enter, its other control keys dropped.
  terminal.Send("\x1b[200~x\ry\x04\x1b[201~");
  EXPECT_TRUE(terminal.WaitForText(7, "80/0 45/120 28/13 21/121")) << terminal.Row(7);
  // A paste whose end never comes ends after a while: what follows is struck.
  terminal.Send("\x1b[200~z");
  terminal.PumpFor(static_cast<int>(kUnendedInputTimeoutMs) + 200);
  terminal.Send("\x04");
  EXPECT_TRUE(terminal.WaitForText(7, "21/121 44/122 32/4")) << terminal.Row(7);
}

TEST_F(TerminalEndToEndTest, ResizeCentresAgainAndATooSmallTerminalShowsANotice) {
  PtyTerminal terminal;
  StartDrawn(terminal);
  terminal.Send(Click(20, 10));
  ASSERT_TRUE(terminal.WaitForText(6, "left 10,8"));
  terminal.Resize(60, 20);
  ASSERT_TRUE(terminal.WaitFor([&] { return terminal.Row(0) == "Terminal test"; })) << "a view from the top-left";
  terminal.Resize(30, 10);
  EXPECT_TRUE(terminal.WaitForText(0, "Tabulon needs a terminal of at"));
  // The notice's rows arrive one after the other: wait for the second too.
  terminal.WaitFor([&] { return terminal.Row(1) == "least 40 x 12; this one is 30"; });
  EXPECT_EQ(terminal.Row(1), "least 40 x 12; this one is 30");
  terminal.Resize(90, 28);
  ASSERT_TRUE(terminal.WaitForText(1, "Terminal test"));
  // The repaint can still be on its way to row 5 when row 1 is there.
  terminal.WaitFor([&] { return terminal.Row(5).find("left 10,8") == 5; });
  EXPECT_EQ(terminal.Row(1).find("Terminal test"), 5u) << "centred: 5 columns left of it";
  EXPECT_EQ(terminal.Row(5).substr(5, 9), "left 10,8") << "the program kept its state";
}

TEST_F(TerminalEndToEndTest, CursorBellAndBlink) {
  PtyTerminal terminal;
  StartDrawn(terminal);
  terminal.Send("c");
  EXPECT_TRUE(terminal.WaitFor([&] {
    const VTermPos at = terminal.Cursor();
    return terminal.cursor_visible && at.row == 2 + 7 && at.col == 10 + 9;
  }));
  EXPECT_EQ(terminal.cursor_shape, VTERM_PROP_CURSORSHAPE_UNDERLINE);
  terminal.Send("b");
  EXPECT_TRUE(terminal.WaitFor([&] { return terminal.bells == 1; }));
  // Blinking on: the bright-background cell (9Eh) blinks on background 1.
  EXPECT_EQ(terminal.Cell(4, 10).attrs.blink, 0u);
  terminal.Send("k");
  EXPECT_TRUE(terminal.WaitFor([&] { return terminal.Cell(4, 10).attrs.blink == 1; }));
  EXPECT_TRUE(SameRgb(terminal.Rgb(terminal.Cell(4, 10).bg), {0xFF, 0xAA, 0x00}));
}

struct Ending {
  const char* name;
  std::vector<std::string> args;
  std::string keys;  // sent once the screen is drawn (none: args end it)
  int signal_number;
  int status;
  const char* first_line;  // left on the normal screen
  bool marker_removed;
};

TEST_F(TerminalEndToEndTest, EveryEndRestoresTheTerminal) {
  const Ending endings[] = {
      {"off key", {}, "q", 0, 0, "", true},
      {"right click", {}, Sgr(2, 30, 10) + Sgr(2, 30, 10, true), 0, 0, "", true},
      {"SIGTERM", {}, "", SIGTERM, 128 + SIGTERM, "", true},
      {"SIGHUP", {}, "", SIGHUP, 128 + SIGHUP, "", true},
      {"SIGINT", {}, "", SIGINT, 128 + SIGINT, "", true},
      {"SIGQUIT", {}, "", SIGQUIT, 128 + SIGQUIT, "", true},
      {"Ctrl-C inside a paste that never ends", {}, "\x1b[200~x\x03", 0, 128 + SIGINT, "", true},
      {"fatal fault", {}, "f", 0, 200, "Runtime error 200 at", false},
      {"processor fault", {}, "s", 0, 216, "Runtime error 216 at", false},
      {"crash (abort)", {}, "a", 0, 1000 + SIGABRT, "", false},  // killed by the signal, nothing written
      {"no mouse", {"--no-mouse"}, "", 0, 0, "Terminal test", true},
  };
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.name);
    PtyTerminal terminal;
    Launch launch;
    launch.args = ending.args;
    terminal.Start(launch, directory_);
    if (ending.args.empty()) {
      ASSERT_TRUE(terminal.WaitForText(2, "Terminal test"));
      ASSERT_TRUE(Exists("swap.tmp"));
    }
    if (!ending.keys.empty()) terminal.Send(ending.keys);
    if (ending.signal_number) terminal.Signal(ending.signal_number);
    EXPECT_EQ(terminal.WaitExit(), ending.status);
    EXPECT_FALSE(terminal.altscreen);
    EXPECT_TRUE(terminal.cursor_visible);
    EXPECT_EQ(terminal.mouse, VTERM_PROP_MOUSE_NONE);
    const struct termios now = terminal.CurrentModes(), before = terminal.InitialModes();
    EXPECT_EQ(now.c_iflag, before.c_iflag);
    EXPECT_EQ(now.c_oflag, before.c_oflag);
    EXPECT_EQ(now.c_lflag, before.c_lflag);
    EXPECT_EQ(now.c_cflag, before.c_cflag);
    EXPECT_EQ(std::memcmp(now.c_cc, before.c_cc, sizeof(now.c_cc)), 0);
    EXPECT_EQ(terminal.Row(0).rfind(ending.first_line, 0), 0u) << terminal.Row(0);
    if (std::string(ending.name) == "no mouse") {
      EXPECT_EQ(terminal.Row(1), "This program requires a mouse.");
    }
    EXPECT_EQ(!Exists("swap.tmp"), ending.marker_removed);
    ::unlink((directory_ + "/swap.tmp").c_str());
  }
}

// A stop from outside gives the terminal back while stopped; continuing
// brings the screen back, repainted in full, and the program on as it was.
TEST_F(TerminalEndToEndTest, StopAndContinue) {
  PtyTerminal terminal;
  StartDrawn(terminal);
  terminal.Signal(SIGTSTP);
  EXPECT_TRUE(terminal.WaitFor([&] {
    return !terminal.altscreen && terminal.mouse == VTERM_PROP_MOUSE_NONE &&
           terminal.CurrentModes().c_lflag == terminal.InitialModes().c_lflag;
  }));
  ASSERT_TRUE(terminal.WaitStopped());
  terminal.Signal(SIGCONT);
  ASSERT_TRUE(terminal.WaitForText(2, "Terminal test"));
  EXPECT_TRUE(terminal.altscreen);
  EXPECT_EQ(terminal.mouse, VTERM_PROP_MOUSE_MOVE);
  terminal.Send(Click(30, 10));
  EXPECT_TRUE(terminal.WaitForText(6, "left 20,8"));
  terminal.Send("q");
  EXPECT_EQ(terminal.WaitExit(), 0);
  EXPECT_FALSE(terminal.altscreen);
}

// A program that does not end on the first ending signal is ended by the
// second one at once, the terminal restored all the same.
TEST_F(TerminalEndToEndTest, ASecondSignalEndsAProgramThatDoesNotEnd) {
  PtyTerminal terminal;
  StartDrawn(terminal);
  terminal.Send("i");
  ASSERT_TRUE(terminal.WaitForText(7, "23/105"));
  terminal.Signal(SIGTERM);
  terminal.Pump(300);
  EXPECT_TRUE(terminal.altscreen) << "still running after the first signal";
  terminal.Signal(SIGTERM);
  EXPECT_EQ(terminal.WaitExit(), 128 + SIGTERM);
  EXPECT_FALSE(terminal.altscreen);
  EXPECT_TRUE(terminal.cursor_visible);
  EXPECT_EQ(terminal.mouse, VTERM_PROP_MOUSE_NONE);
  EXPECT_EQ(terminal.CurrentModes().c_lflag, terminal.InitialModes().c_lflag);
}

TEST_F(TerminalEndToEndTest, NoTerminalOrADumbOneIsRefused) {
  {
    PtyTerminal terminal;
    Launch launch;
    launch.env = {"TERM=dumb"};
    terminal.Start(launch, directory_);
    EXPECT_EQ(terminal.WaitExit(), 2);
    for (const char* way : {"--window", "--script"})
      EXPECT_NE(terminal.Output().find(way), std::string::npos) << terminal.Output();
    EXPECT_EQ(terminal.Output().find("\x1b["), std::string::npos) << "no escape sequence for a dumb terminal";
  }
  // Standard input and output not a terminal.
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, 0), ::dup2(out[1], 1), ::dup2(out[1], 2);
    ::execl(TERMINAL_TEST_PROGRAM, TERMINAL_TEST_PROGRAM, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  std::string message;
  char bytes[512];
  for (ssize_t n; (n = ::read(out[0], bytes, sizeof(bytes))) > 0;) message.append(bytes, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_NE(message.find("not a terminal"), std::string::npos) << message;
  for (const char* way : {"--window", "--script"}) EXPECT_NE(message.find(way), std::string::npos) << message;
}

#ifdef TABULON_PROGRAM
// The calculator itself in the terminal.
class CalculatorInTerminalTest : public TerminalEndToEndTest {
 protected:
  void StartCalculator(PtyTerminal& terminal, std::vector<std::string> args = {}, int columns = 100, int rows = 30) {
    Launch launch;
    launch.program = TABULON_PROGRAM;
    launch.args = std::move(args);
    launch.columns = columns, launch.rows = rows;
    terminal.Start(launch, directory_);
  }
  // Clicks the middle of a key's label (terminal cells are 0-based, reports 1-based).
  void ClickText(PtyTerminal& terminal, const std::string& label, int button = 0) {
    const VTermPos at = terminal.Find(label);
    ASSERT_GE(at.row, 0) << label;
    const int column = at.col + 1 + static_cast<int>(label.size()) / 2, row = at.row + 1;
    terminal.Send(Sgr(button, column, row) + Sgr(button, column, row, true));
  }
  // The terminal reads a frame in pieces: the display can show before the
  // rows below it have arrived.
  void WaitForWholeWindow(PtyTerminal& terminal) {
    ASSERT_TRUE(terminal.WaitFor([&] { return terminal.Find("Use vivid colors").row >= 0; })) << terminal.Output();
  }
  void ExpectRestored(const PtyTerminal& terminal) {
    EXPECT_FALSE(terminal.altscreen);
    EXPECT_TRUE(terminal.cursor_visible);
    EXPECT_EQ(terminal.mouse, VTERM_PROP_MOUSE_NONE);
    EXPECT_EQ(terminal.CurrentModes().c_lflag, terminal.InitialModes().c_lflag);
    EXPECT_FALSE(Exists("DISPLAY.SWP"));
  }
};

TEST_F(CalculatorInTerminalTest, DigitsByMouseThenTheOffKey) {
  PtyTerminal terminal;
  StartCalculator(terminal);
  ASSERT_TRUE(terminal.WaitForText(2, "Tabulon")) << terminal.Output();
  ASSERT_TRUE(terminal.WaitForText(4, "0."));
  WaitForWholeWindow(terminal);
  EXPECT_NE(terminal.Row(7).find("\u221A"), std::string::npos) << "the square-root key's radical sign";
  EXPECT_NE(terminal.Row(16).find("x\u00B2"), std::string::npos) << "the square key's raised 2";
  EXPECT_TRUE(Exists("DISPLAY.SWP"));
  ClickText(terminal, "7");
  ASSERT_TRUE(terminal.WaitFor([&] { return terminal.Row(4).find(" 7.") != std::string::npos; })) << terminal.Row(4);
  ClickText(terminal, "8");
  ASSERT_TRUE(terminal.WaitFor([&] { return terminal.Row(4).find(" 78.") != std::string::npos; })) << terminal.Row(4);
  ClickText(terminal, "OFF");
  EXPECT_EQ(terminal.WaitExit(), 0);
  ExpectRestored(terminal);
  EXPECT_EQ(terminal.Row(0), "") << "the end's mode set leaves nothing to read";
}

// Each ending signal in the middle of an operation that keeps control
// (menu, tip, drag, information box) still ends through the normal end.
TEST_F(CalculatorInTerminalTest, EndingSignalsInTheMiddleOfAnOperation) {
  enum class During { kMenu, kTip, kDrag, kInfoBox };
  struct Case {
    const char* name;
    int signal_number;
    During during;
  };
  const Case cases[] = {{"SIGTERM in the menu", SIGTERM, During::kMenu},
                        {"SIGHUP in a tip", SIGHUP, During::kTip},
                        {"SIGTERM in a drag", SIGTERM, During::kDrag},
                        {"SIGHUP in the information box", SIGHUP, During::kInfoBox}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyTerminal terminal;
    StartCalculator(terminal);
    ASSERT_TRUE(terminal.WaitForText(4, "0."));
    WaitForWholeWindow(terminal);
    if (c.during == During::kMenu || c.during == During::kInfoBox) {
      terminal.Send(Sgr(2, 40, 20) + Sgr(2, 40, 20, true));
      ASSERT_TRUE(terminal.WaitFor([&] { return terminal.Find("Shut Program").row >= 0; }));
    }
    if (c.during == During::kInfoBox) {
      ClickText(terminal, "Display Program Information");
      ASSERT_TRUE(terminal.WaitFor([&] { return terminal.Find("Version 1.").row >= 0; }));
    }
    if (c.during == During::kTip) {
      const VTermPos box = terminal.Find("Use vivid colors");
      ASSERT_GE(box.row, 0);
      terminal.Send(Sgr(35, box.col + 3, box.row + 1));
      ASSERT_TRUE(terminal.WaitFor([&] { return terminal.Find("Switch between vivid").row >= 0; }));
    }
    if (c.during == During::kDrag) {  // the title row held and moved: the window follows
      const VTermPos title = terminal.Find("Tabulon");
      terminal.Send(Sgr(0, title.col + 1, title.row + 1) + Sgr(32, title.col + 6, title.row + 3));
      ASSERT_TRUE(terminal.WaitFor([&] { return terminal.Find("Tabulon").row == title.row + 2; }));
    }
    terminal.Signal(c.signal_number);
    EXPECT_EQ(terminal.WaitExit(), 128 + c.signal_number);
    ExpectRestored(terminal);
  }
}

// Typed keys work the calculator's keys as clicks; the pointer goes back
// where it was; a paste is typed key by key without its control keys; and
// Ctrl-C ends the program through its normal end as SIGINT does.
TEST_F(CalculatorInTerminalTest, TheKeyboardWorksTheKeysAndCtrlCEnds) {
  PtyTerminal terminal;
  StartCalculator(terminal);  // 100 x 30: the screen at column 10, row 2 (0-based)
  ASSERT_TRUE(terminal.WaitForText(4, "0."));
  // The pointer on the window body at 16,6, on no key: that cell in other
  // colours than the body's cell above it.
  const auto pointer_on = [&](int column) {
    return !SameRgb(terminal.Rgb(terminal.Cell(2 + 5, 10 + column - 1).bg),
                    terminal.Rgb(terminal.Cell(2 + 4, 10 + column - 1).bg));
  };
  terminal.Send(Sgr(35, 10 + 16, 2 + 6));
  ASSERT_TRUE(terminal.WaitFor([&] { return pointer_on(16); }));
  terminal.Send("12.5+3\n");  // a newline struck (LF) is Enter: equals
  EXPECT_TRUE(terminal.WaitFor([&] { return terminal.Row(4).find(" 15.5") != std::string::npos; })) << terminal.Row(4);
  terminal.Send("x2q");  // times, 2 squared
  EXPECT_TRUE(terminal.WaitFor([&] { return terminal.Row(4).find(" 4.") != std::string::npos; })) << terminal.Row(4);
  terminal.Send("\x10");  // Ctrl+P: M+
  EXPECT_TRUE(terminal.WaitFor([&] { return terminal.Row(4).find(" M ") != std::string::npos; })) << terminal.Row(4);
  // Esc and a digit struck at once arrive as "Esc 7", as Alt+7 does (tmux
  // sends so whatever came within its escape time): C, then the 7.
  terminal.Send("\x1b" "7");
  EXPECT_TRUE(terminal.WaitFor([&] { return terminal.Row(4).find(" 7.") != std::string::npos; })) << terminal.Row(4);
  terminal.Send("\x1b[3~\x1b");  // Delete (CE), then Esc (C) alone
  EXPECT_TRUE(terminal.WaitFor([&] { return terminal.Row(4).find(" 0.") != std::string::npos; })) << terminal.Row(4);
  EXPECT_TRUE(terminal.WaitFor([&] { return pointer_on(16); })) << "the pointer is back on its cell";
  terminal.Send(Sgr(35, 10 + 17, 2 + 6));
  EXPECT_TRUE(terminal.WaitFor([&] { return pointer_on(17) && !pointer_on(16); })) << "and moves on with the mouse";
  // In a paste a newline is Enter (equals); an Esc is a control character,
  // dropped: "Esc q" is q (the square of 42), not C; and a mouse report in
  // it is text, not a click (here on C).
  terminal.Send("\x1b[200~7*6\r\x1bq" + Click(10 + 6, 2 + 6) + "\x1b[201~");
  EXPECT_TRUE(terminal.WaitFor([&] { return terminal.Row(4).find(" 1764.") != std::string::npos; })) << terminal.Row(4);
  // A paste longer than the keys that may wait is typed whole.
  std::string sum = "\x1b[200~";
  for (int i = 0; i < 2500; ++i) sum += "1+";
  terminal.SendInPieces(sum + "\n\x1b[201~");
  EXPECT_TRUE(terminal.WaitFor([&] { return terminal.Row(4).find(" 2500.") != std::string::npos; }, 60000))
      << terminal.Row(4);
  terminal.Send("\x03");
  EXPECT_EQ(terminal.WaitExit(), 128 + SIGINT);
  ExpectRestored(terminal);
}

// The key under the pointer at the start (1/x at the screen's centre) is lit
// before any input arrives.
TEST_F(CalculatorInTerminalTest, TheKeyUnderThePointerIsLitAtTheStart) {
  PtyTerminal terminal;
  StartCalculator(terminal);
  ASSERT_TRUE(terminal.WaitForText(4, "0."));
  const auto lit = [&] {  // the top rows of 1/x (screen row 11) and % (row 8), column 38
    return !SameRgb(terminal.Rgb(terminal.Cell(2 + 10, 10 + 37).bg), terminal.Rgb(terminal.Cell(2 + 7, 10 + 37).bg));
  };
  EXPECT_TRUE(terminal.WaitFor(lit)) << "1/x is drawn in the hot colours";
  terminal.Send("\x03");
  EXPECT_EQ(terminal.WaitExit(), 128 + SIGINT);
}

// 80 x 24: the calculator is all there from the top; the pointer on the last
// row brings row 25 into view, on the first row the view goes back, and
// clicks land through the view.
TEST_F(CalculatorInTerminalTest, An80By24TerminalShowsAViewThatFollowsThePointer) {
  PtyTerminal terminal;
  StartCalculator(terminal, {}, 80, 24);
  ASSERT_TRUE(terminal.WaitForText(2, "0.")) << terminal.Output();
  WaitForWholeWindow(terminal);
  EXPECT_EQ(terminal.Row(0).rfind("Tabulon", 0), 0u) << terminal.Row(0);
  EXPECT_EQ(terminal.Find("Use vivid colors").row, 18);
  terminal.Send(Sgr(35, 60, 24));
  ASSERT_TRUE(terminal.WaitFor([&] { return terminal.Find("Use vivid colors").row == 17; })) << "one row down";
  EXPECT_EQ(terminal.Find("Tabulon").row, -1) << "the title row out of view";
  ClickText(terminal, "7");
  EXPECT_TRUE(terminal.WaitFor([&] { return terminal.Row(1).find(" 7.") != std::string::npos; })) << terminal.Row(1);
  terminal.Send(Sgr(35, 60, 1));
  EXPECT_TRUE(terminal.WaitFor([&] { return terminal.Row(0).rfind("Tabulon", 0) == 0; })) << "back at the top";
  terminal.Resize(90, 28);
  EXPECT_TRUE(terminal.WaitFor([&] { return terminal.Find("Tabulon").row == 1 && terminal.Find("Tabulon").col == 5; }))
      << "the whole screen centred again";
  terminal.Send("\x03");
  EXPECT_EQ(terminal.WaitExit(), 128 + SIGINT);
  ExpectRestored(terminal);
}

// 40 x 12: the first view shows the display, its right end (where the
// number is) in the last column, not the part around the pointer at the
// screen's centre; then the view follows the pointer.
TEST_F(CalculatorInTerminalTest, A40By12TerminalStartsOnTheDisplay) {
  PtyTerminal terminal;
  StartCalculator(terminal, {}, 40, 12);
  ASSERT_TRUE(terminal.WaitFor([&] { return terminal.Row(2).size() == 40 && terminal.Row(2).substr(38) == "0."; }))
      << terminal.Row(2);
  terminal.Send(Sgr(35, 20, 6));  // the pointer into the view
  terminal.Send(Sgr(35, 40, 6));  // and to its last column: the view moves one column on
  EXPECT_TRUE(terminal.WaitFor([&] { return terminal.Row(2).substr(37, 2) == "0."; })) << terminal.Row(2);
  terminal.Send("\x03");
  EXPECT_EQ(terminal.WaitExit(), 128 + SIGINT);
}

// Below 40 x 12: the notice, and Ctrl-C still ends the program normally.
TEST_F(CalculatorInTerminalTest, ATerminalTooSmallForAViewShowsTheNoticeAndCtrlCLeaves) {
  PtyTerminal terminal;
  StartCalculator(terminal, {}, 30, 10);
  ASSERT_TRUE(terminal.WaitForText(0, "Tabulon needs a terminal of at")) << terminal.Output();
  EXPECT_EQ(terminal.Row(2), "x 10. Enlarge the terminal and");
  EXPECT_EQ(terminal.Row(4), "Ctrl-C to leave.");
  ASSERT_TRUE(terminal.WaitFor([&] { return Exists("DISPLAY.SWP"); })) << "the calculator runs behind the notice";
  terminal.Send("\x03");
  EXPECT_EQ(terminal.WaitExit(), 128 + SIGINT);
  ExpectRestored(terminal);
}

TEST_F(CalculatorInTerminalTest, AFaultReportStaysReadable) {
  PtyTerminal terminal;
  StartCalculator(terminal, {"--heap", "2000"});
  EXPECT_EQ(terminal.WaitExit(), 203);
  EXPECT_FALSE(terminal.altscreen);
  EXPECT_TRUE(terminal.cursor_visible);
  EXPECT_EQ(terminal.mouse, VTERM_PROP_MOUSE_NONE);
  EXPECT_EQ(terminal.Row(0).rfind("Fault 203 intercepted at memory location ", 0), 0u) << terminal.Row(0);
  EXPECT_EQ(terminal.Row(1), "Heap overflow error");
}

TEST_F(CalculatorInTerminalTest, WithoutAMouseTheMessageStaysReadable) {
  PtyTerminal terminal;
  StartCalculator(terminal, {"--no-mouse"});
  EXPECT_EQ(terminal.WaitExit(), 0);
  ExpectRestored(terminal);
  EXPECT_EQ(terminal.Row(0), "Tabulon");
  EXPECT_EQ(terminal.Row(2), "This program requires a mouse.");
}
#endif

#ifdef GALLERY_PROGRAM
// An input line of the gallery being edited: the program's cursor shows as
// an underline, and an ending signal in the middle of the edit still ends
// through the normal end.
TEST_F(TerminalEndToEndTest, SignalWhileAnInputLineIsEdited) {
  for (int signal_number : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    PtyTerminal terminal;
    Launch launch;
    launch.program = GALLERY_PROGRAM;
    terminal.Start(launch, directory_);
    ASSERT_TRUE(terminal.WaitFor([&] { return terminal.Find("Ada").row >= 0; })) << terminal.Output();
    const VTermPos field = terminal.Find("Ada");
    terminal.Send(Click(field.col + 2, field.row + 1));
    ASSERT_TRUE(terminal.WaitFor([&] { return terminal.cursor_visible && terminal.Cursor().row == field.row; }));
    EXPECT_EQ(terminal.cursor_shape, VTERM_PROP_CURSORSHAPE_UNDERLINE);
    terminal.Send("Z");
    ASSERT_TRUE(terminal.WaitFor([&] { return terminal.Find("Z").row == field.row; })) << "the key reached the edit";
    EXPECT_TRUE(Exists("DISPLAY.SWP"));
    terminal.Signal(signal_number);
    EXPECT_EQ(terminal.WaitExit(), 128 + signal_number);
    EXPECT_FALSE(terminal.altscreen);
    EXPECT_EQ(terminal.mouse, VTERM_PROP_MOUSE_NONE);
    EXPECT_EQ(terminal.CurrentModes().c_lflag, terminal.InitialModes().c_lflag);
    EXPECT_FALSE(Exists("DISPLAY.SWP"));
    ::unlink((directory_ + "/DISPLAY.SWP").c_str());
  }
}
#endif

}  // namespace
}  // namespace tabulon::host
