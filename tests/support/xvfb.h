// A virtual X server of a test's own, on a free display it picks itself
// (-displayfd), for the window host through the real executables; stopped,
// or killed, when the test says so and at the end. Also the watchdog that
// ends every server a test starts, and the programs under it, when the test
// itself is killed.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace tabulon::support {

// A test that starts a server (an Xvfb, an xvfb-run with the program under
// it) puts it in a process group of its own and has the watchdog watch that
// group. A test killed outright (ctest's timeout sends SIGKILL) runs no
// destructor, so the watchdog is a process of its own, in a session of its
// own that a kill of the test's group does not reach: it holds one end of a
// socket whose other end only the test process has (close-on-exec, so no
// program the test starts keeps it), and when that end closes, however the
// test ended, it kills every group still watched and exits.
class GroupWatchdog {
 public:
  static void Watch(pid_t group) { Instance().Send(group); }
  static void Forget(pid_t group) { Instance().Send(-group); }

 private:
  static constexpr int kMaxGroups = 256;

  GroupWatchdog() {
    int ends[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
    const pid_t watchdog = ::fork();
    if (watchdog == 0) {
      // Only what is safe after a fork of a threaded process from here on.
      ::setsid();
      ::close(ends[0]);
      // Nothing of the test's (a terminal, a pipe to a program) stays open.
      ::close_range(0, ends[1] - 1, 0);
      ::close_range(ends[1] + 1, ~0U, 0);
      Serve(ends[1]);
    }
    ::close(ends[1]);
    if (watchdog > 0) writer_ = ends[0];
    else ::close(ends[0]);
  }
  ~GroupWatchdog() {
    if (writer_ >= 0) ::close(writer_);
  }

  static GroupWatchdog& Instance() {
    static GroupWatchdog watchdog;
    return watchdog;
  }

  [[noreturn]] static void Serve(int reader) {
    pid_t groups[kMaxGroups];
    int count = 0;
    pid_t message = 0;
    // A message is one pid_t: a group to watch, or minus one to forget.
    for (;;) {
      const ssize_t got = ::read(reader, &message, sizeof message);
      if (got < 0 && errno == EINTR) continue;
      if (got != static_cast<ssize_t>(sizeof message)) break;  // the test has ended
      if (message > 0 && count < kMaxGroups) {
        groups[count++] = message;
      } else if (message < 0) {
        for (int i = 0; i < count; ++i) {
          if (groups[i] == -message) groups[i--] = groups[--count];
        }
      }
    }
    // A server ended with SIGTERM removes its lock file and socket; one that
    // does not end within two seconds is killed.
    for (int i = 0; i < count; ++i) ::kill(-groups[i], SIGTERM);
    for (int round = 0; round < 200 && AnyAlive(groups, count); ++round) {
      const struct timespec pause = {0, 10 * 1000 * 1000};
      ::nanosleep(&pause, nullptr);
    }
    for (int i = 0; i < count; ++i) ::kill(-groups[i], SIGKILL);
    ::_exit(0);
  }

  static bool AnyAlive(const pid_t* groups, int count) {
    for (int i = 0; i < count; ++i) {
      if (::kill(-groups[i], 0) == 0) return true;
    }
    return false;
  }

  void Send(pid_t value) {
    if (writer_ >= 0) (void)::send(writer_, &value, sizeof value, MSG_NOSIGNAL);
  }

  int writer_ = -1;
};

// Starts `command` with /bin/sh in a process group of its own, watched;
// WaitForGroup waits for it and forgets the group.
inline pid_t StartWatchedGroup(const std::string& command) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (pid > 0) {
    ::setpgid(pid, pid);  // either side may come first
    GroupWatchdog::Watch(pid);
  }
  return pid;
}

// Ends what is left of process group `group` once its leader has ended (an
// X server whose xvfb-run has gone): SIGTERM, and SIGKILL for what still
// runs after two seconds.
inline void EndGroup(pid_t group) {
  if (group <= 0 || ::kill(-group, SIGTERM) != 0) return;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (::kill(-group, 0) == 0 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ::kill(-group, SIGKILL);
}

// Waits for the leader of `group`, ends the rest of the group and forgets
// it; the leader's raw wait status, as std::system returns it.
inline int WaitForGroup(pid_t group) {
  int status = -1;
  if (group > 0 && ::waitpid(group, &status, 0) != group) status = -1;
  EndGroup(group);
  GroupWatchdog::Forget(group);
  return status;
}

class Xvfb {
 public:
  Xvfb() {
    if (::access(kServer, X_OK) != 0) return;
    int fds[2] = {-1, -1};
    if (::pipe(fds) != 0) return;
    const std::string fd = std::to_string(fds[1]);
    const pid_t test = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
      // A group of its own, watched, and killed by the kernel too when the
      // test's thread ends without stopping it.
      ::setpgid(0, 0);
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != test) ::_exit(127);
      ::close(fds[0]);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
      ::execl(kServer, kServer, "-displayfd", fd.c_str(), "-noreset", "-nolisten", "tcp", "-screen", "0",
              "1024x768x24", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    if (pid_ > 0) {
      ::setpgid(pid_, pid_);
      GroupWatchdog::Watch(pid_);
    }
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
  pid_t pid() const { return pid_; }

  // Sends the server `signal_number` and waits for it; a server still
  // running after ten seconds is killed.
  void Stop(int signal_number) {
    if (pid_ <= 0) return;
    ::kill(pid_, signal_number);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (::waitpid(pid_, nullptr, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > end) {
        ::kill(-pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    GroupWatchdog::Forget(pid_);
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

}  // namespace tabulon::support
