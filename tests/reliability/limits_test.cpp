// The process limits through the real executables: a file-size limit and
// an address-space limit never kill the program. Beyond the file-size limit
// writes fail as I/O errors (the swap store's records, a screenshot, which
// then fails its line and leaves no temporary file); a host allocation that
// fails ends the run through the program's normal end with "out of memory"
// and status 2. Either way DISPLAY.SWP is gone after the end.
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/reliability/expect_failed_run.h"
#include "tests/reliability/run_program.h"
#include "tests/support/scratch_dir.h"

namespace tabulon::reliability {
namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// 1 KiB: DISPLAY.SWP's records and the screenshot lie beyond it.
void LimitFileSize() {
  const struct rlimit limit = {1024, 1024};
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

TEST(Limits, BeyondTheFileSizeLimitWritesFailAndTheProgramEndsNormally) {
  for (const char* binary : {"tabulon", "tabulon-gallery"}) {
    SCOPED_TRACE(binary);
    support::ScratchDir dir;
    const ProgramRun run = RunIn(dir.path(), BuiltProgram(binary), {}, "click 78 23\nscreenshot a.png\n", LimitFileSize);
    ExpectFailedCleanly(run, dir, "screenshot");
  }
}

std::size_t address_space_limit = 0;
void LimitAddressSpace() {
  const struct rlimit limit = {address_space_limit, address_space_limit};
  ::setrlimit(RLIMIT_AS, &limit);
}

// Before main the loader can fail in a limit too small for it: with its
// message (status 127), or in its own start, killed (SIGSEGV, nothing
// written). Neither is the program's.
bool LoaderFailed(const ProgramRun& run) {
  const bool message = run.err.find("error while loading shared libraries") != std::string::npos ||
                       run.err == "out of memory\n";
  return (run.status == 127 && message) || (run.status == 128 + SIGSEGV && run.err.empty() && run.out.empty());
}

// The address space from too small to load the program up to enough for a
// whole run with a screenshot, in steps of 256 KiB, and of 16 KiB over the
// 2 MiB above the last limit the loader cannot start in (where a static
// object that allocated before main, or the exception thrown for the first
// failed allocation, aborted the run): once past the loader each run fails
// for lack of host memory with exactly the message and status 2, or ends
// normally with its picture, and none leaves DISPLAY.SWP or a temporary
// file.
TEST(Limits, EveryAddressSpaceLimitEndsNormallyOrAsOutOfMemory) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers reserve more address space than any limit here";
  const std::string script = "click 24 12\ndump row 3 3 44\nscreenshot a.png\n";
  int out_of_memory = 0, complete = 0;
  std::size_t loaded_at = 0;  // the last limit the loader could not start in
  for (address_space_limit = 16u << 20; complete < 4 && address_space_limit < (512u << 20);
       address_space_limit += loaded_at && address_space_limit < loaded_at + (2u << 20) ? 16u << 10 : 256u << 10) {
    SCOPED_TRACE(std::to_string(address_space_limit >> 10) + " KiB");
    support::ScratchDir dir;
    const ProgramRun run = RunIn(dir.path(), BuiltProgram("tabulon"), {}, script, LimitAddressSpace);
    const bool picture = fs::exists(dir.path() / "a.png");
    fs::remove(dir.path() / "a.png");
    EXPECT_TRUE(support::FilesLeft(dir.path()).empty()) << support::FilesLeft(dir.path())[0];
    if (!loaded_at) {
      if (LoaderFailed(run)) continue;
      loaded_at = address_space_limit -= 256u << 10;  // from the last limit the loader failed in, finely
      continue;
    }
    if (out_of_memory == 0 && complete == 0 && LoaderFailed(run)) continue;
    if (run.status == 2) {
      EXPECT_EQ(run.err, "tabulon: out of memory\n");
      ++out_of_memory;
      continue;
    }
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(picture);
    const std::size_t number = run.out.find_first_not_of(' ');
    EXPECT_EQ(number == std::string::npos ? run.out : run.out.substr(number), "2.\n");
    complete = run.status == 0 ? complete + 1 : 0;
  }
  EXPECT_EQ(complete, 4) << "no limit was large enough for a whole run";
  EXPECT_GT(out_of_memory, 0) << "no limit ran out of memory inside the program";
}

}  // namespace
}  // namespace tabulon::reliability
