// DISPLAY.SWP through the real executables: a symbolic link planted at the
// name is not followed (its target keeps its bytes, a dangling link's
// target is never made, the link itself stays) and the program runs all the
// same without the file; the file the program makes is a plain file of its
// user, owner-only whatever the umask, and gone after the end.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/reliability/run_program.h"
#include "tests/reliability/scratch_dir.h"

namespace tabulon::reliability {
namespace {

namespace fs = std::filesystem;

struct Program {
  const char* binary;
  const char* script;    // a run that ends normally
  const char* expected;  // a text its standard output holds
};

const Program kPrograms[] = {
    {"tabulon", "click 24 12\nclick 34 15\nclick 29 12\nclick 29 15\ndump row 3 5 44\n", " 5."},
    {"tabulon-gallery", "click 14 6\ndump row 3 9 48\n", "Button 2"},
};

bool IsLinkTo(const fs::path& link, const std::string& target) {
  std::error_code error;
  return fs::is_symlink(fs::symlink_status(link, error)) && fs::read_symlink(link, error) == target;
}

TEST(SwapFileSafety, APlantedLinkIsNotFollowedAndTheProgramRunsWithoutTheFile) {
  for (const Program& program : kPrograms) {
    for (const bool dangling : {false, true}) {
      SCOPED_TRACE(std::string(program.binary) + (dangling ? ", dangling link" : ", link to a file"));
      ScratchDir dir;
      const std::string target = dangling ? "made-through-the-link" : "victim";
      if (!dangling) std::ofstream(dir.path() / target) << "keep me";
      ASSERT_EQ(::symlink(target.c_str(), (dir.path() / "DISPLAY.SWP").c_str()), 0);
      const ProgramRun run = RunIn(dir.path(), BuiltProgram(program.binary), {}, program.script);
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_NE(run.out.find(program.expected), std::string::npos) << run.out;
      EXPECT_TRUE(IsLinkTo(dir.path() / "DISPLAY.SWP", target)) << "the link stays as planted";
      if (dangling) {
        EXPECT_FALSE(fs::exists(dir.path() / target));
      } else {
        EXPECT_EQ(ReadWhole(dir.path() / target), "keep me");
      }
    }
  }
}

// The program reads its script from a pipe that stays open, so it runs
// (with DISPLAY.SWP made) until the pipe is closed.
TEST(SwapFileSafety, TheFileIsAPlainOwnerOnlyFileOfTheUserWhileTheProgramRuns) {
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(program.binary);
    ScratchDir dir;
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    const std::string binary = BuiltProgram(program.binary);
    const pid_t child = ::fork();
    if (child == 0) {
      ::umask(0);  // the program must not rely on the umask for owner-only
      ::dup2(pipe_fds[0], STDIN_FILENO);
      ::close(pipe_fds[0]);
      ::close(pipe_fds[1]);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, STDOUT_FILENO);
      ::execl(binary.c_str(), binary.c_str(), "--script", "-", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(pipe_fds[0]);
    const fs::path swap = dir.path() / "DISPLAY.SWP";
    struct stat info {};
    bool made = false;
    for (int tries = 0; tries < 500 && !made; ++tries) {
      made = ::lstat(swap.c_str(), &info) == 0;
      if (!made) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(made);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(info.st_uid, ::getuid());
    EXPECT_EQ(info.st_nlink, 1u);
    const std::string script = program.script;
    EXPECT_EQ(::write(pipe_fds[1], script.data(), script.size()), static_cast<ssize_t>(script.size()));
    ::close(pipe_fds[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_FALSE(fs::exists(fs::symlink_status(swap)));
  }
}

}  // namespace
}  // namespace tabulon::reliability
