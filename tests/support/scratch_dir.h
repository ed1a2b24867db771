// A fresh directory under /tmp for one test (or one whole fuzz run), removed
// with everything in it when the object goes. By default it is also the
// current directory for the object's life, since the programs create
// DISPLAY.SWP in their current directory; kStayOut only makes it, for tests
// that hand it to a child process or write their files by path.
//
// No test framework here, so that the fuzzers and the soak use it too: a
// directory that cannot be made or entered throws, which fails the test.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace tabulon::support {

class ScratchDir {
 public:
  enum Mode { kEnter, kStayOut };

  explicit ScratchDir(Mode mode = kEnter) : entered_(mode == kEnter) {
    char pattern[] = "/tmp/tabulon-test-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("cannot make a scratch directory");
    path_ = pattern;
    if (!entered_) return;
    home_ = std::filesystem::current_path();
    if (::chdir(path_.c_str()) != 0) throw std::runtime_error("cannot enter " + path_.string());
  }
  ~ScratchDir() {
    std::error_code ignored;
    if (entered_) std::filesystem::current_path(home_, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  bool entered_;
  std::filesystem::path home_;
  std::filesystem::path path_;
};

// The names in a directory (what a run left there).
inline std::vector<std::string> FilesLeft(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  return names;
}

}  // namespace tabulon::support
