// A virtual X server of a test's own, on a free display it picks itself
// (-displayfd), for the window host through the real executables; stopped,
// or killed, when the test says so and at the end.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace tabulon::reliability {

class Xvfb {
 public:
  Xvfb() {
    if (::access(kServer, X_OK) != 0) return;
    int fds[2] = {-1, -1};
    if (::pipe(fds) != 0) return;
    const std::string fd = std::to_string(fds[1]);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
      ::execl(kServer, kServer, "-displayfd", fd.c_str(), "-noreset", "-nolisten", "tcp", "-screen", "0",
              "1024x768x24", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    // The server writes its display number once it accepts connections.
    struct pollfd ready = {fds[0], POLLIN, 0};
    char number[16] = {};
    if (::poll(&ready, 1, 20000) > 0 && ::read(fds[0], number, sizeof number - 1) > 0) {
      const std::string text = number;
      display_ = ":" + text.substr(0, text.find('\n'));
    }
    // Open while the server runs: it may write its number again, and dies
    // when it cannot.
    numbers_ = fds[0];
  }
  ~Xvfb() { Stop(SIGTERM); }
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  // Empty when there is no server (Xvfb missing or failed to start).
  const std::string& display() const { return display_; }

  void Stop(int signal_number) {
    if (pid_ <= 0) return;
    ::kill(pid_, signal_number);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
    ::close(numbers_);
  }

 private:
  static constexpr const char* kServer = "/usr/bin/Xvfb";
  pid_t pid_ = -1;
  int numbers_ = -1;  // the read end of the pipe the server writes its display number into
  std::string display_;
};

// In the child of a window run, before the exec: the server's display, and
// in a sanitizer build no leak check at the program's exit (the system's
// D-Bus and GL libraries that SDL loads keep memory the checker would
// report; the program's own heap is checked by the headless and terminal
// runs).
inline void UseDisplay(const std::string& display) {
  ::setenv("DISPLAY", display.c_str(), 1);
  const char* asan = ::getenv("ASAN_OPTIONS");
  const std::string options = asan && *asan ? std::string(asan) + ":detect_leaks=0" : "detect_leaks=0";
  ::setenv("ASAN_OPTIONS", options.c_str(), 1);
}

}  // namespace tabulon::reliability
