// DISPLAY.SWP through the real executables: a symbolic link planted at the
// name is not followed (its target keeps its bytes, a dangling link's
// target is never made, the link itself stays) and a read-only file is not
// written, and the program runs all the same without the file; the file the
// program makes is a plain file of its user, owner-only whatever the umask,
// and gone after the end, deleted where it was made.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/reliability/run_program.h"
#include "tests/support/scratch_dir.h"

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
      support::ScratchDir dir;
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
    support::ScratchDir dir;
    // The program must not rely on the umask for owner-only.
    PipedRun run(dir.path(), BuiltProgram(program.binary), [] { ::umask(0); });
    const fs::path swap = dir.path() / "DISPLAY.SWP";
    EXPECT_TRUE(run.WaitForFile(swap));
    struct stat info {};
    EXPECT_EQ(::lstat(swap.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(info.st_uid, ::getuid());
    EXPECT_EQ(info.st_nlink, 1u);
    EXPECT_EQ(run.Finish(program.script), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(swap)));
  }
}

// A read-only DISPLAY.SWP of the user's own is refused as DOS refuses to
// create over a read-only file, for root too (an ordinary user's run is
// refused by the file system already): it keeps its bytes and its mode,
// and the program runs without the file.
TEST(SwapFileSafety, AReadOnlyFileOfTheUserIsLeftAsItIs) {
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(program.binary);
    support::ScratchDir dir;
    const fs::path swap = dir.path() / "DISPLAY.SWP";
    std::ofstream(swap) << "keep me";
    ASSERT_EQ(::chmod(swap.c_str(), 0400), 0);
    const ProgramRun run = RunIn(dir.path(), BuiltProgram(program.binary), {}, program.script);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(program.expected), std::string::npos) << run.out;
    EXPECT_EQ(ReadWhole(swap), "keep me");
    struct stat info {};
    EXPECT_EQ(::stat(swap.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0400u);
  }
}

// The directory is renamed while the program runs and a link to another
// directory planted at its old name: the end deletes the program's own
// file, in the directory it was made in, and leaves the other one's.
TEST(SwapFileSafety, TheEndDeletesTheFileInTheDirectoryItWasMadeIn) {
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(program.binary);
    support::ScratchDir dir;
    const fs::path work = dir.path() / "work", moved = dir.path() / "moved", other = dir.path() / "other";
    fs::create_directory(work);
    fs::create_directory(other);
    std::ofstream(other / "DISPLAY.SWP") << "not the program's";
    PipedRun run(work, BuiltProgram(program.binary));
    ASSERT_TRUE(run.WaitForFile(work / "DISPLAY.SWP"));
    fs::rename(work, moved);
    fs::create_directory_symlink(other, work);
    EXPECT_EQ(run.Finish(program.script), 0);
    EXPECT_EQ(ReadWhole(other / "DISPLAY.SWP"), "not the program's");
    EXPECT_FALSE(fs::exists(fs::symlink_status(moved / "DISPLAY.SWP")));
  }
}

}  // namespace
}  // namespace tabulon::reliability
