// SIGTERM and SIGHUP reaching the headless host while its script waits on a
// pipe that stays open: the program ends through its normal end, so
// DISPLAY.SWP is removed, and the run exits with 128 + the signal.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/calc_program/tabulon_run.h"
#include "tests/support/scratch_dir.h"

namespace tabulon::testing {
namespace {

namespace fs = std::filesystem;

bool WaitFor(const fs::path& path, bool present) {
  for (int i = 0; i < 500; ++i) {
    if (fs::exists(path) == present) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

class HeadlessSignal : public ::testing::TestWithParam<int> {};

TEST_P(HeadlessSignal, EndsTheProgramNormallyWithTheSignalsStatus) {
  const support::ScratchDir scratch(support::ScratchDir::kStayOut);
  const fs::path& dir = scratch.path();
  const fs::path fifo = dir / "script";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

  const std::string binary = TabulonBinary();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (chdir(dir.c_str()) != 0) _exit(120);
    const int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, STDOUT_FILENO);
    execl(binary.c_str(), binary.c_str(), "--script", fifo.c_str(), static_cast<char*>(nullptr));
    _exit(121);
  }
  // Kept open: the script never ends by itself.
  const int writer = open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  const std::string line = "click 20 6\n";
  ASSERT_EQ(write(writer, line.data(), line.size()), static_cast<ssize_t>(line.size()));
  ASSERT_TRUE(WaitFor(dir / "DISPLAY.SWP", true));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));

  kill(child, GetParam());
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  close(writer);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 128 + GetParam());
  EXPECT_FALSE(fs::exists(dir / "DISPLAY.SWP"));
}

INSTANTIATE_TEST_SUITE_P(TermAndHangUp, HeadlessSignal, ::testing::Values(SIGTERM, SIGHUP));

}  // namespace
}  // namespace tabulon::testing
