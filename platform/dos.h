// DOS file services over the host's file system.
//
// Each service reports success or an I/O error (false) and never raises
// anything: the swap store turns the errors into its result codes. Paths are
// host paths (POSIX form).
//
// Create is the safe form for a scratch file in a shared directory: it never
// follows a symbolic link planted at the name, never truncates a file that is
// not a plain file of this user with one link, never truncates a file that
// another process holds locked, and, as DOS, never one that is read-only (its
// owner's write bit clear, whoever runs). It holds the file's directory from
// then on: the delete of a path it created removes the file in that
// directory, even when the path has since come to name another one. Block
// reads and writes transfer the whole block or report an error (a short
// transfer, a full disk, the file-size limit).
//
// DosFaults is the seam for tests and fault injection: each flag makes one
// kind of service fail as the real one can, and fail_operation fails the N-th
// service call counted from the last reset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tabulon::platform {

struct DosFile {
  int fd = -1;
};

struct DosFaults {
  bool fail_create = false;  // also the truncation of an open file
  bool fail_seek = false;
  bool disk_full = false;    // writes transfer half the block, then no space is left
  bool short_read = false;   // reads deliver half the block, then the end of the file
  bool fail_close = false;   // the file is closed all the same
  bool fail_delete = false;  // the file stays
  bool fail_current_dir = false;
  std::optional<std::int64_t> free_space;  // reported (before the clamp) instead of the drive's
  int fail_operation = 0;    // 1-based number of the service call that fails; 0: none
  int operations = 0;        // service calls counted so far
};

DosFaults& DosFaultInjection();

// Creates the file at path, or truncates a stale one, for reading and writing.
bool DosCreate(const std::string& path, DosFile& file);
// Empties a file the services hold open.
bool DosTruncate(DosFile file);
bool DosSeek(DosFile file, std::int64_t position);
bool DosBlockRead(DosFile file, void* buffer, std::size_t bytes);
bool DosBlockWrite(DosFile file, const void* buffer, std::size_t bytes);
// Closes and forgets the handle, also when the close reports an error.
bool DosClose(DosFile& file);
bool DosDelete(const std::string& path);

// The absolute current directory; false when it cannot be read.
bool GetCurrentDir(std::string& directory);

// Bytes the process may still use on the current drive, clamped to
// 2,147,483,647; -1 when it cannot tell.
std::int32_t DosFreeSpace();
inline constexpr std::int32_t kFreeSpaceUnknown = -1;
std::int32_t ClampFreeSpace(std::int64_t bytes);

// Closes every file and directory the services opened and clears the fault
// seam.
void ResetDos();

}  // namespace tabulon::platform
