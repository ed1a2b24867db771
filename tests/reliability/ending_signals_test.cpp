// SIGTERM and SIGHUP in the middle of every operation that keeps control:
// a window drag, the open program menu, a shown hover tip, the information
// box (the calculator) and an input line's edit (the gallery), through the
// terminal host under a pseudo-terminal of 80 x 25. Each ends through the
// program's normal end: status 128 + the signal, DISPLAY.SWP removed, the
// terminal's modes exactly as before and its screen modes reset.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/reliability/run_program.h"
#include "tests/reliability/scratch_dir.h"

namespace tabulon::reliability {
namespace {

std::string Sgr(int button, int column, int row, bool release = false) {
  return "\x1b[<" + std::to_string(button) + ";" + std::to_string(column) + ";" + std::to_string(row) +
         (release ? "m" : "M");
}

class PtyRun {
 public:
  PtyRun(const std::string& binary, const std::filesystem::path& dir) {
    struct winsize size {};
    size.ws_col = 80;
    size.ws_row = 25;
    pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      ::setenv("TERM", "xterm-256color", 1);
      if (::chdir(dir.c_str()) == 0) ::execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::tcgetattr(master_, &modes_before_);
  }
  ~PtyRun() {
    if (status_ < 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(master_);
  }

  // Reads until `text` has appeared in what came since the last Send, or
  // 10 s have passed.
  bool WaitFor(const std::string& text) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (output_.find(text, mark_) == std::string::npos) {
      if (std::chrono::steady_clock::now() > end) return false;
      Read(20);
    }
    return true;
  }
  void Send(const std::string& bytes) {
    mark_ = output_.size();
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // The exit status after the signal (-1 when it does not end in 10 s).
  int SignalAndWait(int number) {
    ::kill(pid_, number);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      Read(20);
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        Read(50);
        return status_;
      }
    }
    return -1;
  }
  bool ModesRestored() const {
    struct termios now {};
    ::tcgetattr(master_, &now);
    return now.c_iflag == modes_before_.c_iflag && now.c_oflag == modes_before_.c_oflag &&
           now.c_lflag == modes_before_.c_lflag && now.c_cflag == modes_before_.c_cflag &&
           std::memcmp(now.c_cc, modes_before_.c_cc, sizeof now.c_cc) == 0;
  }
  const std::string& output() const { return output_; }

 private:
  void Read(int timeout_ms) {
    struct pollfd fd = {master_, POLLIN, 0};
    while (::poll(&fd, 1, timeout_ms) > 0) {
      char bytes[65536];
      const ssize_t n = ::read(master_, bytes, sizeof bytes);
      if (n <= 0) return;
      output_.append(bytes, static_cast<std::size_t>(n));
      timeout_ms = 0;
    }
  }

  pid_t pid_ = -1;
  int master_ = -1;
  int status_ = -1;
  struct termios modes_before_ {};
  std::string output_;
  std::size_t mark_ = 0;
};

struct Operation {
  const char* name;
  const char* program;
  const char* ready;  // on the screen once the program is built
  void (*enter)(PtyRun&);
};

// The calculator's program menu opens below and right of the pointer; the
// information is its fourth row.
const Operation kOperations[] = {
    {"drag", "tabulon", "0.",
     [](PtyRun& run) {
       run.Send(Sgr(0, 20, 1) + Sgr(32, 30, 3));
       ASSERT_TRUE(run.WaitFor("Tabulon")) << "the window follows the pointer";
     }},
    {"menu", "tabulon", "0.",
     [](PtyRun& run) {
       run.Send(Sgr(2, 50, 10) + Sgr(2, 50, 10, true));
       ASSERT_TRUE(run.WaitFor("Shut Program"));
     }},
    {"tip", "tabulon", "0.",
     [](PtyRun& run) {
       run.Send(Sgr(35, 6, 19));
       ASSERT_TRUE(run.WaitFor("Switch between vivid"));
     }},
    {"information box", "tabulon", "0.",
     [](PtyRun& run) {
       run.Send(Sgr(2, 50, 10) + Sgr(2, 50, 10, true));
       ASSERT_TRUE(run.WaitFor("Shut Program"));
       run.Send(Sgr(0, 55, 15) + Sgr(0, 55, 15, true));
       ASSERT_TRUE(run.WaitFor("Version 1."));
     }},
    {"input line", "tabulon-gallery", "Ada",
     [](PtyRun& run) {
       run.Send(Sgr(0, 12, 16) + Sgr(0, 12, 16, true));
       ASSERT_TRUE(run.WaitFor("\x1b[?25h")) << "the edit shows its cursor";
       run.Send("Zq");
       ASSERT_TRUE(run.WaitFor("q"));
     }},
};

TEST(EndingSignals, InTheMiddleOfEveryBlockingOperationEndThroughTheNormalEnd) {
  for (const Operation& operation : kOperations) {
    for (const int number : {SIGTERM, SIGHUP}) {
      SCOPED_TRACE(std::string(operation.name) + ", signal " + std::to_string(number));
      ScratchDir dir;
      PtyRun run(BuiltProgram(operation.program), dir.path());
      ASSERT_TRUE(run.WaitFor(operation.ready)) << run.output().substr(0, 200);
      ASSERT_TRUE(std::filesystem::exists(dir.path() / "DISPLAY.SWP"));
      operation.enter(run);
      EXPECT_EQ(run.SignalAndWait(number), 128 + number);
      EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir.path() / "DISPLAY.SWP")));
      EXPECT_TRUE(run.ModesRestored());
      const std::string& out = run.output();
      const std::size_t teardown = out.rfind("\x1b[?1000l");
      EXPECT_NE(teardown, std::string::npos) << "mouse reporting off";
      EXPECT_NE(out.find("\x1b[?25h", teardown), std::string::npos) << "cursor shown";
      EXPECT_NE(out.find("\x1b[?1049l", teardown), std::string::npos) << "alternate screen left";
    }
  }
}

}  // namespace
}  // namespace tabulon::reliability
