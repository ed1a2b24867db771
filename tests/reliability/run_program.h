// Runs a built executable of this tree (tabulon, or another program in the
// build directory) in a directory with its standard output and error in
// files, and collects its status.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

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

// Runs `program` with `args` in `dir`; a non-empty script is written there
// and passed as --script.
inline ProgramRun RunIn(const std::filesystem::path& dir, const std::string& program, std::vector<std::string> args,
                        const std::string& script = "") {
  if (!script.empty()) {
    std::ofstream(dir / "script.txt") << script;
    args.insert(args.begin(), {"--script", "script.txt"});
  }
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(dir.c_str()) != 0 || !std::freopen("out.txt", "w", stdout) || !std::freopen("err.txt", "w", stderr)) {
      ::_exit(126);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int wait_status = 0;
  ::waitpid(child, &wait_status, 0);
  ProgramRun run;
  run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  run.out = ReadWhole(dir / "out.txt");
  run.err = ReadWhole(dir / "err.txt");
  std::filesystem::remove(dir / "out.txt");
  std::filesystem::remove(dir / "err.txt");
  std::filesystem::remove(dir / "script.txt");
  return run;
}

}  // namespace tabulon::reliability
