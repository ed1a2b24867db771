// A fresh temporary directory made current for the life of the object (the
// program creates DISPLAY.SWP in its current directory), removed afterwards.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tabulon::reliability {

class ScratchDir {
 public:
  ScratchDir() : home_(std::filesystem::current_path()) {
    char pattern[] = "/tmp/tabulon-reliability-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    EXPECT_NE(made, nullptr);
    path_ = made ? made : "/tmp";
    EXPECT_EQ(::chdir(path_.c_str()), 0);
  }
  ~ScratchDir() {
    if (::chdir(home_.c_str()) != 0) ADD_FAILURE() << "cannot return to " << home_;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path home_;
  std::filesystem::path path_;
};

// The names in a directory (what a run left there).
inline std::vector<std::string> FilesLeft(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  return names;
}

}  // namespace tabulon::reliability
