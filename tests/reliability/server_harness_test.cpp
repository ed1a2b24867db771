// The harness for servers: a test killed outright, as ctest's timeout kills
// one (SIGKILL, no destructor runs), leaves neither its X server nor a
// watched process group running. Each case starts this program again as
// the test to kill (the disabled ServerHarnessChild test, selected by
// name), which starts its server, says its process id and kills itself.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/scratch_dir.h"
#include "tests/support/xvfb.h"

namespace tabulon::support {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Whether process `pid` has ended (gone, or a zombie nobody reaped yet).
bool Ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const auto close = line.rfind(')');
  return close != std::string::npos && line.compare(close + 1, 3, " Z ") == 0;
}

TEST(ServerHarness, ATestKilledOutrightLeavesNoServerRunning) {
  for (const char* kind : {"xvfb", "group"}) {
    SCOPED_TRACE(kind);
    if (std::string(kind) == "xvfb" && ::access("/usr/bin/Xvfb", X_OK) != 0) {
      ADD_FAILURE() << "/usr/bin/Xvfb is missing: install Debian's xvfb";
      continue;
    }
    support::ScratchDir dir;
    const fs::path pid_file = dir.path() / "pid";
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const pid_t test = ::fork();
    if (test == 0) {
      ::setenv("TABULON_HARNESS_KIND", kind, 1);
      ::setenv("TABULON_HARNESS_PID_FILE", pid_file.c_str(), 1);
      ::execl(self.c_str(), self.c_str(), "--gtest_also_run_disabled_tests",
              "--gtest_filter=ServerHarnessChild.DISABLED_StartsAServerAndIsKilled", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ASSERT_GT(test, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(test, &status, 0), test);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the test to kill ended with " << status;
    pid_t server = 0;
    std::ifstream(pid_file) >> server;
    ASSERT_GT(server, 0) << "the killed test started no server";
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!Ended(server) && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(Ended(server)) << "process " << server << " outlived the test that started it";
    if (!Ended(server)) ::kill(server, SIGKILL);
  }
}

TEST(ServerHarnessChild, DISABLED_StartsAServerAndIsKilled) {
  const char* kind = std::getenv("TABULON_HARNESS_KIND");
  const char* pid_file = std::getenv("TABULON_HARNESS_PID_FILE");
  ASSERT_TRUE(kind && pid_file);
  pid_t server = 0;
  if (std::string(kind) == "xvfb") {
    static Xvfb xvfb;  // never destroyed: the kill comes first
    ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
    server = xvfb.pid();
  } else {
    server = StartWatchedGroup("exec sleep 600");
  }
  std::ofstream(pid_file) << server << '\n';
  ::raise(SIGKILL);
}

}  // namespace
}  // namespace tabulon::support
