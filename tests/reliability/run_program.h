// Runs a built executable of this tree (tabulon, or another program in the
// build directory) in a directory with its standard output and error in
// files, and collects its status; or with its script on a pipe that the test
// writes and closes (PipedRun), so that the test can act while it runs.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tabulon::reliability {

struct ProgramRun {
  int status = -1;  // exit status, or 128 + the signal that ended it
  std::string out;
  std::string err;
};

inline std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The build directory comes from the test's environment; run by hand, the
// test program is taken to be two levels below it (tests/<dir>/).
inline std::string BuiltProgram(const std::string& name) {
  const char* dir = std::getenv("TABULON_BINARY_DIR");
  if (dir) return std::string(dir) + "/" + name;
  return (std::filesystem::canonical("/proc/self/exe").parent_path().parent_path().parent_path() / name).string();
}

inline int StatusOf(int wait_status) {
  return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
}

// Runs in the child just before the program starts, its standard streams
// set: closes or replaces a descriptor, sets a limit or the environment.
using ChildSetup = void (*)();

inline std::vector<char*> ArgumentVector(const std::string& program, std::vector<std::string>& args) {
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return argv;
}

// Runs `program` with `args` in `dir`; a non-empty script is written there
// and passed as --script.
inline ProgramRun RunIn(const std::filesystem::path& dir, const std::string& program, std::vector<std::string> args,
                        const std::string& script = "", ChildSetup setup = nullptr) {
  if (!script.empty()) {
    std::ofstream(dir / "script.txt") << script;
    args.insert(args.begin(), {"--script", "script.txt"});
  }
  std::vector<char*> argv = ArgumentVector(program, args);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(dir.c_str()) != 0 || !std::freopen("out.txt", "w", stdout) || !std::freopen("err.txt", "w", stderr)) {
      ::_exit(126);
    }
    if (setup) setup();
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int wait_status = 0;
  ::waitpid(child, &wait_status, 0);
  ProgramRun run;
  run.status = StatusOf(wait_status);
  run.out = ReadWhole(dir / "out.txt");
  run.err = ReadWhole(dir / "err.txt");
  std::filesystem::remove(dir / "out.txt");
  std::filesystem::remove(dir / "err.txt");
  std::filesystem::remove(dir / "script.txt");
  return run;
}

// `program --script -` (or with other arguments) in `dir`, reading its
// standard input from a pipe that stays open until Finish, its standard
// output on /dev/null.
class PipedRun {
 public:
  PipedRun(const std::filesystem::path& dir, const std::string& program, ChildSetup setup = nullptr,
           std::vector<std::string> args = {"--script", "-"}) {
    int fds[2] = {-1, -1};
    if (::pipe(fds) != 0) return;
    std::vector<char*> argv = ArgumentVector(program, args);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(fds[0], STDIN_FILENO);
      ::close(fds[0]);
      ::close(fds[1]);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, STDOUT_FILENO);
      if (::chdir(dir.c_str()) != 0) ::_exit(126);
      if (setup) setup();
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(fds[0]);
    script_ = fds[1];
  }
  ~PipedRun() {
    if (script_ >= 0) ::close(script_);
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);  // a test that failed before the end
      ::waitpid(pid_, nullptr, 0);
    }
  }
  PipedRun(const PipedRun&) = delete;
  PipedRun& operator=(const PipedRun&) = delete;

  pid_t pid() const { return pid_; }

  // Polls for up to 30 s until `path` exists (the program has made it).
  bool WaitForFile(const std::filesystem::path& path) const {
    for (int tries = 0; tries < 3000; ++tries) {
      std::error_code error;
      if (std::filesystem::exists(std::filesystem::symlink_status(path, error))) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // Sends the signal and returns the exit status (Wait).
  int SignalAndWait(int number) {
    if (pid_ > 0) ::kill(pid_, number);
    return Wait();
  }

  // The exit status once the program ends by itself, or -1 when it has not
  // ended 30 s later.
  int Wait() {
    if (pid_ <= 0) return -1;
    for (int tries = 0; tries < 3000; ++tries) {
      int wait_status = 0;
      if (::waitpid(pid_, &wait_status, WNOHANG) == pid_) {
        pid_ = -1;
        return StatusOf(wait_status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }

  // Writes more of the script, the pipe left open; false once the program
  // reads no more (a test that writes after the end ignores SIGPIPE).
  bool Send(const std::string& lines) {
    return script_ >= 0 && ::write(script_, lines.data(), lines.size()) == static_cast<ssize_t>(lines.size());
  }

  // Writes the rest of the script, closes the pipe and returns the status.
  int Finish(const std::string& script) {
    if (script_ < 0 || pid_ <= 0) return -1;
    const bool written = ::write(script_, script.data(), script.size()) == static_cast<ssize_t>(script.size());
    ::close(script_);
    script_ = -1;
    int wait_status = 0;
    const bool waited = ::waitpid(pid_, &wait_status, 0) == pid_;
    pid_ = -1;
    return written && waited ? StatusOf(wait_status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int script_ = -1;
};

}  // namespace tabulon::reliability
