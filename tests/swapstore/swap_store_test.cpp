/*
 * Checks the swap store from creation to deletion: its result codes, where each record lies in the
 * file, what is refused and what remains after a failure. The store is one object shared by the
 * process, so the fixture starts it before a test and closes and resets it afterwards, inside a
 * scratch directory. The tests compare what the store's functions return with the bytes on disk.
 * Failures come from switches in DosFaultInjection, which a test sets and clears around the calls
 * they should hit. A descriptor carries the record kind in its low byte and the record size N in
 * its high byte: 0x5004 means text in 80-byte records.
 */
#include "swapstore/swap_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/dos.h"
#include "tests/support/cases.h"
#include "tests/support/scratch_dir.h"

namespace tabulon {
namespace {

namespace fs = std::filesystem;
using platform::DosFaultInjection;

constexpr const char* kName = "T.SWP";
// Well above the 4,000,000 bytes of the largest ordinary store here, and below INT32_MAX, so the
// clamp leaves it alone.
constexpr std::int64_t kPlenty = 1'000'000'000;

// Every test runs in a fresh temporary directory with a started store.
class SwapStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetDos();
    StartSwapStore();
    SetSwapName(kName);
    // A fixed figure keeps the results independent of the real disk. It is set after ResetDos,
    // which puts the injected state back to its start.
    DosFaultInjection().free_space = kPlenty;
  }
  void TearDown() override {
    // The result is ignored: a test that has already closed its store, or never opened one, gets
    // false here. This runs while the scratch directory still exists, since fixture members are
    // destroyed after TearDown.
    CloseSwapStore();
    ResetSwapStore();
    platform::ResetDos();
  }
  // Size of the file at the name, -1 when there is none (links not followed).
  static std::int64_t FileSize(const std::string& name = kName) {
    struct stat info {};
    return lstat(name.c_str(), &info) == 0 ? info.st_size : -1;
  }
  static void WriteFile(const std::string& name, const std::string& content) {
    // The temporary stream is closed at the end of the statement, so the content is in the file
    // before the caller goes on.
    std::ofstream(name, std::ios::binary) << content;
  }
  static std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    // Reads every byte, zeros included, which the comparisons of padded records need.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Must stay declared before dir_, which is bound to its path. A test may change directory
  // freely: the destructor returns to the directory saved at construction before it removes the
  // tree.
  const support::ScratchDir scratch_;  // current while the test runs
  const fs::path& dir_ = scratch_.path();
};

// One call of CreateSwapStore and the code it must return. The free space is 64 bits wide so that
// a row can offer more than the clamp lets through.
struct CreateCase {
  SwapDescriptor descriptor;
  std::int32_t records, pages;
  std::int64_t free_space;
  std::uint8_t result;
};

// The limit is exact: 5000 records of 80 bytes make a page of 400,000 bytes, and ten pages need
// 4,000,000, so 3,999,999 free is refused. With 255-byte records, 5,000,000 x 2 needs
// 2,550,000,000, more than INT32_MAX, and is refused however much is free.
TEST_F(SwapStoreTest, CreateResultCodesAndTheFileTheyLeave) {
  const CreateCase cases[] = {
      // descriptor  records  pages  free space       result
      {0x5006, 10, 1, kPlenty, kSwapBadKind},
      {0x5000, 10, 1, kPlenty, kSwapBadKind},
      {0x5004, 5000, 10, 3'999'999, kSwapNoSpace},
      {0x5004, 5000, 10, -1, kSwapNoSpace},                   // free space unknown
      {0x5004, 5000, 10, 4'000'000, kSwapCreated},
      {0x5004, 5000, 10, 5'000'000'000, kSwapCreated},        // clamped, still enough
      {0x0004, 5'000'000, 2, 50'000'000'000, kSwapNoSpace},   // 2.55e9 bytes: above 32 bits
      {0x0004, INT32_MAX, INT32_MAX, 50'000'000'000, kSwapNoSpace},  // product overflows 64 bits
      {0x5004, INT32_MIN, 1, kPlenty, kSwapNoSpace},          // |count x N| above 32 bits
  };
  for (const CreateCase& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.descriptor << std::dec << " " << c.records
                                    << " x " << c.pages << " free " << c.free_space);
    DosFaultInjection().free_space = c.free_space;
    EXPECT_EQ(CreateSwapStore(c.descriptor, c.records, c.pages), c.result);
    EXPECT_EQ(SwapStore().open, c.result == kSwapCreated);
    // A created file starts empty; its space is checked but not filled in advance.
    EXPECT_EQ(FileSize(), c.result == kSwapCreated ? 0 : -1);
    // Closes the row's store, so that the open flag and file size seen in the next row are its
    // own.
    CloseSwapStore();
  }
}

TEST_F(SwapStoreTest, KindsWithoutTextRecordsCreateButRefuseEveryTransfer) {
  for (const SwapDescriptor descriptor : {0x5001, 0x5002, 0x5003, 0x5005}) {
    SCOPED_TRACE(descriptor);
    ASSERT_EQ(CreateSwapStore(descriptor, 100, 2), kSwapCreated);
    EXPECT_FALSE(WriteSwapRecord(0, 1, "text"));
    EXPECT_EQ(ReadSwapRecord(0, 1), "");
    EXPECT_EQ(FileSize(), 0);
    EXPECT_TRUE(CloseSwapStore());
  }
}

// A record starts at page x 400,000 + index x 80. Page 3, index 0 starts at 1,200,000 and the file
// then ends at 1,200,080; page 9, index 4999 starts at 3,999,920 and ends at exactly 4,000,000.
TEST_F(SwapStoreTest, RecordsLandAtTheirPageAndIndex) {
  ASSERT_EQ(CreateSwapStore(0x5004, 5000, 10), kSwapCreated);
  EXPECT_EQ(ReadSwapRecord(3, 0), "");  // fresh store: empty file
  ASSERT_TRUE(WriteSwapRecord(3, 0, "Page three"));
  EXPECT_EQ(FileSize(), 3 * 400'000 + 80);
  EXPECT_EQ(ReadSwapRecord(3, 0), "Page three");
  ASSERT_TRUE(WriteSwapRecord(9, 4999, "last"));
  EXPECT_EQ(FileSize(), 10 * 400'000);
  EXPECT_EQ(ReadSwapRecord(9, 4999), "last");
  EXPECT_EQ(ReadSwapRecord(3, 0), "Page three");
  const std::string bytes = ReadFile(kName);
  // On disk a record is a length byte followed by its characters. The explicit 5 counts both.
  EXPECT_EQ(bytes.substr(9 * 400'000 + 4999 * 80, 5), std::string("\x04last", 5));
}

TEST_F(SwapStoreTest, DescriptorHighByteZeroMeans255ByteRecordsAndPageCountZeroMeansOne) {
  ASSERT_EQ(CreateSwapStore(0x0004, 4, 0), kSwapCreated);
  // 255 bytes less the length byte leave 254 characters. Index 3 of 4 is the last record, so
  // writing it brings the file to 1020 bytes.
  const std::string longest(254, 'x');
  ASSERT_TRUE(WriteSwapRecord(0, 3, PString(longest)));
  EXPECT_EQ(FileSize(), 4 * 255);
  EXPECT_EQ(ReadSwapRecord(0, 3), longest);
  EXPECT_FALSE(WriteSwapRecord(1, 0, "no second page"));
}

TEST_F(SwapStoreTest, RefusesRecordsOutsideTheStore) {
  EXPECT_FALSE(WriteSwapRecord(0, 0, "not open"));
  EXPECT_EQ(ReadSwapRecord(0, 0), "");
  ASSERT_EQ(CreateSwapStore(0x5004, 20, 3), kSwapCreated);
  const std::int32_t refused[][2] = {
      // page       index
      {3, 0},           // page = page count
      {0, 20},          // index = record count
      {-1, 0},          {0, -1},
      {INT32_MIN, 0},   {0, INT32_MIN},
      {INT32_MAX, 0},   {0, INT32_MAX},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(testing::Message() << r[0] << ", " << r[1]);
    EXPECT_FALSE(WriteSwapRecord(r[0], r[1], "x"));
    EXPECT_EQ(ReadSwapRecord(r[0], r[1]), "");
  }
  // No refused write touched the file. The write below takes the highest page and index allowed,
  // which shows that the limits are not one too tight.
  EXPECT_EQ(FileSize(), 0);
  EXPECT_TRUE(WriteSwapRecord(2, 19, "the last record"));
}

TEST_F(SwapStoreTest, TextsAreCutToTheRecordAndFilledWithZeros) {
  ASSERT_EQ(CreateSwapStore(0x0A04, 5, 1), kSwapCreated);  // N = 10
  ASSERT_TRUE(WriteSwapRecord(0, 0, "0123456789ABC"));
  ASSERT_TRUE(WriteSwapRecord(0, 1, "ab"));
  EXPECT_EQ(ReadSwapRecord(0, 0), "012345678");
  // Each record fills 10 bytes: 9 and nine characters, then 2, two characters and seven zeros. The
  // literals are split because a hex escape would otherwise take in the digits and letters a to f
  // after it.
  EXPECT_EQ(ReadFile(kName), std::string("\x09" "012345678" "\x02" "ab\0\0\0\0\0\0\0", 20));
}

TEST_F(SwapStoreTest, ALengthByteBeyondTheRecordIsCutWhenRead) {
  ASSERT_EQ(CreateSwapStore(0x0A04, 5, 1), kSwapCreated);
  // Puts a neighbour behind record 0, so that a read trusting the length byte 255 would find its
  // bytes. Only the 9 characters that fit in N = 10 may come back.
  ASSERT_TRUE(WriteSwapRecord(0, 1, "next"));
  const int fd = open(kName, O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(pwrite(fd, "\xFF" "abcdefghi", 10, 0), 10);
  close(fd);
  EXPECT_EQ(ReadSwapRecord(0, 0), "abcdefghi");
}

TEST_F(SwapStoreTest, CloseDeletesTheFileOnce) {
  ASSERT_EQ(CreateSwapStore(0x5004, 10, 1), kSwapCreated);
  EXPECT_TRUE(CloseSwapStore());
  EXPECT_EQ(FileSize(), -1);
  EXPECT_FALSE(SwapStore().open);
  EXPECT_FALSE(CloseSwapStore());
}

// A request that fails, for its kind or at the create step, must leave the open store and its file
// usable, even after the name was changed. A request that succeeds deletes the old file under its
// old name, or empties it when the name is the same.
TEST_F(SwapStoreTest, ANewStoreReplacesTheOpenOneAndAFailedOneChangesNothing) {
  ASSERT_EQ(CreateSwapStore(0x5004, 10, 1), kSwapCreated);
  ASSERT_TRUE(WriteSwapRecord(0, 1, "kept"));
  EXPECT_EQ(CreateSwapStore(0x5006, 10, 1), kSwapBadKind);
  DosFaultInjection().fail_create = true;
  EXPECT_EQ(CreateSwapStore(0x5004, 10, 1), kSwapIoError);
  SetSwapName("OTHER.SWP");
  EXPECT_EQ(CreateSwapStore(0x5004, 10, 1), kSwapIoError);
  DosFaultInjection().fail_create = false;
  EXPECT_EQ(ReadSwapRecord(0, 1), "kept");

  ASSERT_EQ(CreateSwapStore(0x5004, 10, 1), kSwapCreated);  // another name
  EXPECT_EQ(FileSize(kName), -1);
  EXPECT_EQ(FileSize("OTHER.SWP"), 0);
  ASSERT_TRUE(WriteSwapRecord(0, 1, "again"));
  ASSERT_EQ(CreateSwapStore(0x5004, 10, 1), kSwapCreated);  // the same name
  EXPECT_EQ(FileSize("OTHER.SWP"), 0);
  EXPECT_EQ(ReadSwapRecord(0, 1), "");
}

// The path is null where the join is refused, so it may be compared only when ok is true.
struct PathCase {
  const char* directory;
  const char* name;
  bool ok;
  const char* path;
};

TEST_F(SwapStoreTest, PathJoinsDirectoryAndNameWithOneSeparator) {
  // The rows keep pointers into these two strings, so both must outlive the table. The limit of
  // 255 is the most a length byte can count.
  const std::string deep = "/" + std::string(243, 'd');  // 244 + 1 + 10 = 255 characters
  const std::string deep_path = deep + "/SYSTEM.SWP";
  const PathCase cases[] = {
      // directory        name             ok     path
      {"/", "DISPLAY.SWP", true, "/DISPLAY.SWP"},
      {"/home/user", "DISPLAY.SWP", true, "/home/user/DISPLAY.SWP"},
      {"/home/user/", "DISPLAY.SWP", true, "/home/user/DISPLAY.SWP"},
      {deep.c_str(), "SYSTEM.SWP", true, deep_path.c_str()},
      {deep.c_str(), "SYSTEM.SWPX", false, nullptr},  // 256 characters
      {"/home/user", "../escape", false, nullptr},
      {"/home/user", "", false, nullptr},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(std::string(c.directory).substr(0, 20) + " + " + c.name);
    std::string path;
    EXPECT_EQ(SwapFilePath(c.directory, c.name, path), c.ok);
    if (c.ok) {
      EXPECT_EQ(path, c.path);
    }
  }
  std::string path;
  // The explicit length 3 keeps the embedded zero in the name; taken as a plain literal it would
  // end after "A" and be a valid name.
  EXPECT_FALSE(SwapFilePath("/tmp", std::string_view("A\0B", 3), path));
}

TEST_F(SwapStoreTest, CreatesInTheCurrentDirectory) {
  // The current directory is reported with links resolved, so the expected text has to be resolved
  // too.
  const std::string here = fs::canonical(dir_).string();
  EXPECT_EQ(GetCurrentDir(), PString(here));
  ASSERT_EQ(CreateSwapStore(0x5004, 10, 1), kSwapCreated);
  EXPECT_EQ(SwapStore().full_path, here + "/" + kName);
  EXPECT_EQ(FileSize(here + "/" + kName), 0);
  ASSERT_EQ(chdir("/"), 0);
  EXPECT_EQ(GetCurrentDir(), "/");
  DosFaultInjection().fail_current_dir = true;
  EXPECT_EQ(GetCurrentDir(), "");
}

TEST_F(SwapStoreTest, APathTooLongForALengthByteCreatesNothing) {
  const std::string part(100, 'p');
  // Three parts of 100 characters with their separators add 303 to the scratch path, which passes
  // 255 before the file name is joined.
  const fs::path deep = dir_ / part / part / part;
  fs::create_directories(deep);
  ASSERT_EQ(chdir(deep.c_str()), 0);
  EXPECT_EQ(CreateSwapStore(0x5004, 10, 1), kSwapIoError);
  // These checks look in the deep directory, its parent and the root, where a shortened or emptied
  // path could have put the file.
  EXPECT_TRUE(fs::is_empty("."));
  EXPECT_EQ(FileSize((dir_ / part / part / kName).string()), -1);
  EXPECT_EQ(FileSize("/" + std::string(kName)), -1);
}

TEST_F(SwapStoreTest, ADisplaySwapNeedsFourMillionBytes) {
  DosFaultInjection().free_space = 3'999'999;
  OpenDisplaySwap();
  EXPECT_FALSE(DisplaySwapReady());
  EXPECT_EQ(FileSize("DISPLAY.SWP"), -1);
  DosFaultInjection().free_space = 4'000'000;
  OpenDisplaySwap();
  EXPECT_TRUE(DisplaySwapReady());
  EXPECT_EQ(FileSize("DISPLAY.SWP"), 0);
  EXPECT_EQ(SwapStore().page_size, 400'000);
}

TEST_F(SwapStoreTest, FreeSpaceOfTheRealDriveIsClampedOrUnknown) {
  // Without an injected figure the real drive is asked.
  DosFaultInjection().free_space.reset();
  const std::int32_t free = platform::DosFreeSpace();
  EXPECT_GE(free, 0);
  EXPECT_EQ(platform::ClampFreeSpace(std::int64_t(1) << 40), INT32_MAX);
  EXPECT_EQ(platform::ClampFreeSpace(-5), -1);
}

// --- The failing file layer ------------------------------------------------

TEST_F(SwapStoreTest, FailedCreateOrDirectoryLeavesNoStoreAndNoFile) {
  // A pointer to member picks the switch, so both faults go through the same checks. Each is
  // cleared before the next is set.
  for (bool platform::DosFaults::*fault :
       {&platform::DosFaults::fail_create, &platform::DosFaults::fail_current_dir}) {
    DosFaultInjection().*fault = true;
    EXPECT_EQ(CreateSwapStore(0x5004, 10, 1), kSwapIoError);
    EXPECT_FALSE(SwapStore().open);
    EXPECT_EQ(FileSize(), -1);
    DosFaultInjection().*fault = false;
  }
}

TEST_F(SwapStoreTest, FailedTransfersAreReportedAndTheStoreStaysOpen) {
  ASSERT_EQ(CreateSwapStore(0x5004, 10, 1), kSwapCreated);
  ASSERT_TRUE(WriteSwapRecord(0, 2, "before"));
  DosFaultInjection().disk_full = true;
  EXPECT_FALSE(WriteSwapRecord(0, 3, "no room"));
  DosFaultInjection().disk_full = false;
  DosFaultInjection().fail_seek = true;
  EXPECT_FALSE(WriteSwapRecord(0, 2, "no seek"));
  EXPECT_EQ(ReadSwapRecord(0, 2), "");
  DosFaultInjection().fail_seek = false;
  DosFaultInjection().short_read = true;
  EXPECT_EQ(ReadSwapRecord(0, 2), "");
  DosFaultInjection().short_read = false;
  EXPECT_TRUE(SwapStore().open);
  // The refused write of "no seek" to this same record left its old text in place.
  EXPECT_EQ(ReadSwapRecord(0, 2), "before");
  EXPECT_TRUE(WriteSwapRecord(0, 3, "room again"));
  EXPECT_EQ(ReadSwapRecord(0, 3), "room again");
}

// A failed close must not skip the delete, and a failed delete still leaves the store closed. So
// the file remains only in the second row, and a further close finds nothing to do in either.
TEST_F(SwapStoreTest, CloseTriesBothCloseAndDelete) {
  struct {
    bool platform::DosFaults::*fault;
    bool file_left;
  } const cases[] = {
      {&platform::DosFaults::fail_close, false},
      {&platform::DosFaults::fail_delete, true},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(CreateSwapStore(0x5004, 10, 1), kSwapCreated);
    DosFaultInjection().*c.fault = true;
    EXPECT_FALSE(CloseSwapStore());
    DosFaultInjection().*c.fault = false;
    EXPECT_FALSE(SwapStore().open);
    EXPECT_EQ(FileSize() >= 0, c.file_left);
    EXPECT_FALSE(CloseSwapStore());
  }
}

// A whole session with each file service call failing in turn. The calls:
// free space, directory, create (CreateSwapStore); seek, write; seek, read;
// close, delete (CloseSwapStore).
TEST_F(SwapStoreTest, EveryFailingStepOfASessionIsReported) {
  // The call count shows which steps were skipped. In row 4 the failed seek is call 4, the read's
  // seek and read are 5 and 6, and close and delete are 7 and 8. In rows 1 to 3 nothing was
  // opened, so the later functions make no calls. In row 10 the failing step lies beyond the nine
  // calls, so all succeed.
  struct {
    int step;
    bool created, written, read, closed, file_left;
    int calls;
  } const cases[] = {
      // step  created written read   closed file left  calls
      {1, false, false, false, false, false, 1},
      {2, false, false, false, false, false, 2},
      {3, false, false, false, false, false, 3},
      {4, true, false, false, true, false, 8},  // the failed seek skips the write
      {5, true, false, false, true, false, 9},
      {6, true, true, false, true, false, 8},
      {7, true, true, false, true, false, 9},
      {8, true, true, true, false, false, 9},
      {9, true, true, true, false, true, 9},
      {10, true, true, true, true, false, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    platform::ResetDos();
    DosFaultInjection().free_space = kPlenty;
    DosFaultInjection().fail_operation = c.step;
    EXPECT_EQ(CreateSwapStore(0x5004, 10, 1) == kSwapCreated, c.created);
    EXPECT_EQ(WriteSwapRecord(0, 1, "line"), c.written);
    EXPECT_EQ(ReadSwapRecord(0, 1) == "line", c.read);
    EXPECT_EQ(CloseSwapStore(), c.closed);
    EXPECT_FALSE(SwapStore().open);
    EXPECT_EQ(FileSize() >= 0, c.file_left);
    EXPECT_EQ(DosFaultInjection().operations, c.calls);
    // Row 9 leaves its file behind; removing it lets the next row start with an empty directory.
    fs::remove(kName);
  }
}

// --- Safe creation ----------------------------------------------------------

TEST_F(SwapStoreTest, NothingPlantedAtTheNameIsFollowedOrTruncated) {
  WriteFile("victim", "keep me");
  struct {
    const char* what;
    // The lambdas capture nothing, so they convert to plain function pointers, and return void
    // because ASSERT_EQ leaves its function with a bare return.
    void (*plant)();
  } const cases[] = {
      {"symlink", [] { ASSERT_EQ(symlink("victim", "DISPLAY.SWP"), 0); }},
      {"dangling symlink", [] { ASSERT_EQ(symlink("made-through-link", "DISPLAY.SWP"), 0); }},
      {"hard link", [] { ASSERT_EQ(link("victim", "DISPLAY.SWP"), 0); }},
      {"directory", [] { ASSERT_EQ(mkdir("DISPLAY.SWP", 0700), 0); }},
      {"fifo", [] { ASSERT_EQ(mkfifo("DISPLAY.SWP", 0600), 0); }},
  };
  support::ForEachCase(cases, [&](const auto& c) {
    c.plant();
    // With the fifo in place this must return, not wait for a process at the other end.
    OpenDisplaySwap();
    EXPECT_FALSE(DisplaySwapReady());
    EXPECT_FALSE(SwapStore().open);
    EXPECT_EQ(ReadFile("victim"), "keep me");
    EXPECT_FALSE(fs::exists("made-through-link"));
    // Removes the planted entry itself, not what a link points to, so the victim survives for the
    // next row.
    fs::remove("DISPLAY.SWP");
  });
}

TEST_F(SwapStoreTest, TheFileIsOwnerOnlyAndAStaleOneIsTruncated) {
  WriteFile(kName, "left by a crash");
  ASSERT_EQ(chmod(kName, 0644), 0);
  // With no mask the mode seen is the one the store itself sets. The first create meets an
  // existing 0644 file, whose mode opening alone would not change; the second, after the close has
  // deleted it, makes a new one.
  const mode_t old_mask = umask(0);
  ASSERT_EQ(CreateSwapStore(0x5004, 10, 1), kSwapCreated);
  umask(old_mask);
  struct stat info {};
  ASSERT_EQ(stat(kName, &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(info.st_size, 0);
  ASSERT_TRUE(CloseSwapStore());
  umask(0);
  ASSERT_EQ(CreateSwapStore(0x5004, 10, 1), kSwapCreated);
  umask(old_mask);
  ASSERT_EQ(stat(kName, &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST_F(SwapStoreTest, ASecondStoreInTheSameDirectoryIsRefusedWhileTheFirstHoldsIt) {
  ASSERT_EQ(CreateSwapStore(0x5004, 10, 1), kSwapCreated);
  ASSERT_TRUE(WriteSwapRecord(0, 1, "first"));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ResetSwapStore();  // the child's copy of the handle, closed without deleting
    SetSwapName(kName);
    // The result code travels as the exit status. _exit skips the destructors, which in the child
    // would remove the parent's scratch directory.
    _exit(CreateSwapStore(0x5004, 10, 1));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kSwapIoError);
  EXPECT_EQ(ReadSwapRecord(0, 1), "first");
  // Records 0 and 1 are still there in full, so the refused create did not empty the file.
  EXPECT_EQ(FileSize(), 2 * 80);
}

}  // namespace
}  // namespace tabulon
