// The terminal host end to end under a pseudo-terminal: a screen holding
// every character code in every attribute (blinking on and off, the pointer
// over it, fonts of random bitmaps) reaches the terminal as nothing but
// printable UTF-8 and the renderer's own CSI sequences, in 24-bit and in
// 256-colour mode. No control byte of video memory, no C1 control, no
// other escape sequence, no malformed UTF-8; and the rows left on the
// normal screen after the end are text and line ends only.
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace tabulon::reliability {
namespace {

// Runs the program under a pty sized 80 x 25 and returns everything it
// wrote, and its exit status in `status`. The program leaves a screen when
// the pointer moves; a move (to another cell) is sent once the screen has
// come and the output has gone quiet, so every screen is presented and
// followed by the next, however busy the machine. Once the terminal has been
// given back no more moves go: a terminal whose mouse reporting is off sends
// none, and the line discipline, echoing again, would put them in among the
// rows the program leaves, even inside one of their characters when those
// are written in pieces.
std::string RunUnderPty(const char* colors, const char* charset, int& status) {
  struct winsize size {};
  size.ws_col = 80;
  size.ws_row = 25;
  int master = -1;
  const pid_t child = ::forkpty(&master, nullptr, nullptr, &size);
  // Without a child the kill below would reach every process there is.
  if (child < 0) {
    ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
    return "";
  }
  if (child == 0) {
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::execl(CONTROL_BYTES_PROGRAM, CONTROL_BYTES_PROGRAM, "--colors", colors, "--charset", charset,
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  std::string output;
  status = -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  int moves = 0;
  std::size_t seen_at_move = 0;  // the output's length when the last move was sent
  int quiet_polls = 0;
  bool given_back = false;  // the teardown's leave of the alternate screen has come
  while (std::chrono::steady_clock::now() < deadline) {
    struct pollfd fd = {master, POLLIN, 0};
    if (::poll(&fd, 1, 5) > 0) {
      char bytes[65536];
      const ssize_t n = ::read(master, bytes, sizeof bytes);
      if (n > 0) {
        // The sequence may straddle two reads.
        const std::size_t from = output.size() < 8 ? 0 : output.size() - 8;
        output.append(bytes, static_cast<std::size_t>(n));
        given_back = given_back || output.find("\x1b[?1049l", from) != std::string::npos;
        continue;
      }
    }
    // The next move only once the screen the last one asked for has come
    // (or after a second without it, so that a lost frame cannot stall the
    // run).
    if (output.size() == seen_at_move && ++quiet_polls < 200) continue;
    quiet_polls = 0;
    int wait_status = 0;
    if (::waitpid(child, &wait_status, WNOHANG) == child) {
      status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
      break;
    }
    if (given_back) continue;
    ++moves;
    seen_at_move = output.size();
    const std::string report = "\x1b[<35;" + std::to_string(1 + moves % 2) + ";1M";
    if (::write(master, report.data(), report.size()) < 0) break;
  }
  if (status < 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
  }
  ::close(master);
  return output;
}

// "" when every byte is printable UTF-8 (with `ascii`, printable ASCII) or
// part of a CSI sequence (ESC [, parameter bytes, intermediate bytes, a
// final byte the renderer and the session use) or of a choice of ASCII or
// the line-drawing set (ESC ( B, ESC ( 0), or with `line_ends` a CR LF pair;
// else what broke the rule and where.
std::string FirstForeignByte(const std::string& bytes, bool line_ends = false, bool ascii = false) {
  const std::string finals = "HGmJKhlq";
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    const std::string at = " at byte " + std::to_string(i);
    if (bytes.compare(i, 3, "\x1b(B") == 0 || bytes.compare(i, 3, "\x1b(0") == 0) {
      i += 3;
      continue;
    }
    if (b == 0x1B) {
      if (i + 1 >= bytes.size() || bytes[i + 1] != '[') return "an escape that is no CSI" + at;
      std::size_t j = i + 2;
      while (j < bytes.size() && bytes[j] >= 0x30 && bytes[j] <= 0x3F) ++j;
      while (j < bytes.size() && bytes[j] >= 0x20 && bytes[j] <= 0x2F) ++j;
      if (j >= bytes.size() || finals.find(bytes[j]) == std::string::npos) return "a CSI with final byte" + at;
      i = j + 1;
      continue;
    }
    if (line_ends && bytes.compare(i, 2, "\r\n") == 0) {
      i += 2;
      continue;
    }
    if (b < 0x20 || b == 0x7F) return "control byte " + std::to_string(b) + at;
    if (b < 0x80) {
      ++i;
      continue;
    }
    if (ascii) return "a byte outside ASCII" + at;
    const int length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    if (b < 0xC2 || b > 0xF4 || i + length > bytes.size()) return "no UTF-8 lead byte" + at;
    char32_t cp = b & (0x7F >> (length + 1));
    for (int k = 1; k < length; ++k) {
      const auto c = static_cast<unsigned char>(bytes[i + k]);
      if ((c & 0xC0) != 0x80) return "a broken UTF-8 sequence" + at;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (cp >= 0x80 && cp < 0xA0) return "C1 control " + std::to_string(cp) + at;
    if ((cp >= 0xD800 && cp < 0xE000) || cp > 0x10FFFF) return "no Unicode scalar" + at;
    i += static_cast<std::size_t>(length);
  }
  return "";
}

// And to a terminal that does not decode UTF-8, as ASCII only.
TEST(ControlBytes, EveryCodeInEveryAttributeReachesTheTerminalAsTextAndCsiOnly) {
  struct Run {
    const char* colors;
    const char* charset;
  };
  for (const Run run : {Run{"truecolor", "utf-8"}, Run{"256", "utf-8"}, Run{"truecolor", "ascii"}}) {
    SCOPED_TRACE(std::string(run.colors) + " " + run.charset);
    const bool ascii = std::string(run.charset) == "ascii";
    int status = -1;
    const std::string output = RunUnderPty(run.colors, run.charset, status);
    EXPECT_EQ(status, 0);
    // After the session's teardown the host leaves the screen's rows on
    // the normal screen as plain lines (this program sets no mode at its
    // end, so its last screen stays): text and line ends only.
    const std::size_t teardown = output.rfind("\x1b[?1049l");
    ASSERT_NE(teardown, std::string::npos);
    // Every screen reached the terminal: 33 screens, with blinking on and
    // off, of 2000 characters (a byte each at the least).
    EXPECT_GT(teardown, 2u * 33u * 2000u) << "not every screen was presented";
    EXPECT_EQ(FirstForeignByte(output.substr(0, teardown), false, ascii), "");
    if (ascii) {
      EXPECT_NE(output.find("\x1b(0"), std::string::npos) << "the lines from the line-drawing set";
    }
    const std::string rows = output.substr(teardown + 8);
    EXPECT_GE(rows.size(), 25u * 80u);
    EXPECT_EQ(FirstForeignByte(rows, true), "");
  }
}

TEST(ControlBytes, TheCheckFindsWhatIsForeign) {
  EXPECT_EQ(FirstForeignByte("ab\x1b[1;2H\xe2\x94\x80\x1b[?25l\x1b[38;2;1;2;3m"), "");
  EXPECT_NE(FirstForeignByte("a\r\nb"), "");
  EXPECT_EQ(FirstForeignByte("\x1b(0q\x1b(B", false, true), "");
  EXPECT_NE(FirstForeignByte("\xe2\x94\x80", false, true), "") << "UTF-8 where only ASCII may go";
  EXPECT_EQ(FirstForeignByte("a\r\nb", true), "");
  for (const char* foreign : {"\x07", "\x1b]0;title\x07", "\xc2\x9b", "\x1b[5n", "\xe2\x94", "\x7f", "\xc0\x80"}) {
    EXPECT_NE(FirstForeignByte(std::string("ok") + foreign), "") << foreign;
  }
}

}  // namespace
}  // namespace tabulon::reliability
