/*
 * Exercises the DOS-style file calls on real files: whole-block transfers, the limit on open
 * handles, and handles the services do not hold. The open handles are state shared between tests,
 * so the fixture resets them before and after each one.
 */
#include "platform/dos.h"
#include "tests/support/scratch_dir.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace tabulon::platform {
namespace {

namespace fs = std::filesystem;

class DosTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetDos(); }
  // Runs before dir_ is destroyed, so files a test left open are closed before that.
  void TearDown() override { ResetDos(); }
  const support::ScratchDir dir_;  // current while the test runs
};

TEST_F(DosTest, BlocksTransferWholeOrReportAnError) {
  DosFile file;
  ASSERT_TRUE(DosCreate("f", file));
  const std::string block(100'000, 'b');
  ASSERT_TRUE(DosBlockWrite(file, block.data(), block.size()));
  std::string back(block.size(), '\0');
  ASSERT_TRUE(DosSeek(file, 0));
  ASSERT_TRUE(DosBlockRead(file, back.data(), back.size()));
  EXPECT_EQ(back, block);
  ASSERT_TRUE(DosSeek(file, 99'990));
  EXPECT_FALSE(DosBlockRead(file, back.data(), 20));  // ten bytes before the end
  EXPECT_FALSE(DosSeek(file, -1));
  EXPECT_TRUE(DosClose(file));
  EXPECT_EQ(file.fd, -1);
  EXPECT_FALSE(DosBlockWrite(file, block.data(), 1));
}

TEST_F(DosTest, TheHandleTableIsSmallAndAFullOneTruncatesNothing) {
  DosFile files[16];
  for (int i = 0; i < 16; ++i) ASSERT_TRUE(DosCreate("f" + std::to_string(i), files[i])) << i;
  std::ofstream("stale") << "content";
  DosFile one_more;
  // Sixteen handles fill the table. The refusal must come before the file is truncated, so its
  // seven bytes stay; with one handle freed, the same call succeeds and empties the file.
  EXPECT_FALSE(DosCreate("stale", one_more));
  EXPECT_EQ(fs::file_size("stale"), 7u);
  ASSERT_TRUE(DosClose(files[0]));
  EXPECT_TRUE(DosCreate("stale", one_more));
  EXPECT_EQ(fs::file_size("stale"), 0u);
}

TEST_F(DosTest, AHandleTheServicesDoNotHoldIsNeverUsed) {
  DosFile file;
  ASSERT_TRUE(DosCreate("f", file));
  ResetDos();  // closes the file behind the handle's back
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);  // may reuse the number
  DosFile foreign{pipe_fds[1]};
  EXPECT_FALSE(DosBlockWrite(file, "x", 1));
  EXPECT_FALSE(DosClose(file));
  EXPECT_FALSE(DosClose(foreign));
  // Succeeds only if the refused DosClose left the descriptor alone.
  EXPECT_EQ(write(pipe_fds[1], "x", 1), 1);  // still open
  close(pipe_fds[0]);
  close(pipe_fds[1]);
}

}  // namespace
}  // namespace tabulon::platform
