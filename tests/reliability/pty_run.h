// A program of this tree under a pseudo-terminal of a given size, with the
// terminal's side read and written by the test: the terminal host as a
// person's terminal sees it.
#pragma once

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/reliability/run_program.h"

namespace tabulon::reliability {

// An SGR mouse report: button code, 1-based cell, press/motion or release.
inline std::string Sgr(int button, int column, int row, bool release = false) {
  return "\x1b[<" + std::to_string(button) + ";" + std::to_string(column) + ";" + std::to_string(row) +
         (release ? "m" : "M");
}

class PtyRun {
 public:
  PtyRun(const std::string& binary, const std::filesystem::path& dir, int columns = 80, int rows = 25,
         ChildSetup setup = nullptr) {
    struct winsize size {};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    // The terminal's first modes are read before the fork: read after it,
    // they could already be the program's raw modes.
    int slave = -1;
    if (::openpty(&master_, &slave, nullptr, nullptr, &size) != 0) {
      ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
      return;
    }
    ::tcgetattr(slave, &modes_before_);
    pid_ = ::fork();
    if (pid_ != 0) ::close(slave);
    if (pid_ == 0) {
      ::close(master_);
      if (::login_tty(slave) != 0) ::_exit(127);
      ::setenv("TERM", "xterm-256color", 1);
      if (setup) setup();
      if (::chdir(dir.c_str()) == 0) ::execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~PtyRun() {
    if (status_ < 0 && pid_ > 0) {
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
  // Later waits look only at what comes after this.
  void Mark() { mark_ = output_.size(); }
  void Send(const std::string& bytes) {
    Mark();
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // The exit status after the signal (-1 when it does not end in 10 s),
  // reading what the program writes meanwhile unless told not to (a
  // terminal that has stopped reading).
  int SignalAndWait(int number, bool read = true) {
    if (pid_ <= 0) return -1;  // no program: a kill of -1 would reach every process
    ::kill(pid_, number);
    return WaitExit(read);
  }
  // The exit status once the program ends by itself (-1 after 10 s).
  int WaitExit(bool read = true) {
    if (pid_ <= 0) return -1;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      if (read) {
        Read(20);
      } else {
        ::usleep(20000);
      }
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        Read(50);
        return status_;
      }
    }
    return -1;
  }
  void Resize(int columns, int rows) {
    struct winsize size {};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ::ioctl(master_, TIOCSWINSZ, &size);
  }
  // Writes bytes as they come, whatever they are, reading the program's
  // output meanwhile (so that neither side waits for the other for ever);
  // false once the program is gone.
  bool SendRaw(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      struct pollfd fd = {master_, POLLIN | POLLOUT, 0};
      if (::poll(&fd, 1, 1000) <= 0 || (fd.revents & (POLLERR | POLLHUP)) != 0) return false;
      if (fd.revents & POLLIN) Read(0);
      if ((fd.revents & POLLOUT) == 0) continue;
      const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }
  // Reads until the program has written nothing for `quiet_ms` (it has
  // caught up with its input), or 10 s have passed.
  void WaitQuiet(int quiet_ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::size_t seen = output_.size();
    do {
      seen = output_.size();
      Read(quiet_ms);
    } while (output_.size() != seen && std::chrono::steady_clock::now() < end);
  }
  bool Running() {
    int status = 0;
    if (status_ >= 0) return false;
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return true;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
  }
  bool ModesRestored() const {
    struct termios now {};
    ::tcgetattr(master_, &now);
    return now.c_iflag == modes_before_.c_iflag && now.c_oflag == modes_before_.c_oflag &&
           now.c_lflag == modes_before_.c_lflag && now.c_cflag == modes_before_.c_cflag &&
           std::memcmp(now.c_cc, modes_before_.c_cc, sizeof now.c_cc) == 0;
  }
  // The terminal's modes now, and set as a shell sets them.
  struct termios Modes() const {
    struct termios now {};
    ::tcgetattr(master_, &now);
    return now;
  }
  void SetModesBefore() { ::tcsetattr(master_, TCSANOW, &modes_before_); }
  // Bytes the program has written that the test has not read yet.
  int Unread() const {
    int bytes = 0;
    ::ioctl(master_, FIONREAD, &bytes);
    return bytes;
  }
  pid_t pid() const { return pid_; }
  // The process group in the terminal's foreground.
  pid_t ForegroundGroup() const { return ::tcgetpgrp(master_); }
  const std::string& output() const { return output_; }
  int status() const { return status_; }  // -1 while running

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

}  // namespace tabulon::reliability
