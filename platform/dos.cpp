#include "platform/dos.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>
#include <vector>

namespace tabulon::platform {
namespace {

// The handles the services opened, so that a reset can close them all; as in
// DOS the table is small and a create beyond it fails.
inline constexpr int kHandleSlots = 16;

// A file the services created: the directory it was created in, held open
// from the create, so that its delete removes that file even when the
// directory's path has since come to name another directory. The record
// stays after the file's close, for its delete; a create with every slot
// taken reuses the slot of a file already closed.
struct CreatedFile {
  int dir_fd = -1;   // -1: free slot
  int fd = -1;       // the file's handle while it is open
  std::string path;  // as the create was given it
  std::string name;  // the last component
};

struct DosState {
  int open_fds[kHandleSlots] = {};  // 0: free slot (stored as fd + 1)
  CreatedFile created[kHandleSlots];
  DosFaults faults;
};

DosState dos_state;

DosState& State() { return dos_state; }

// Counts one service call; true when the seam makes this one fail.
bool InjectedFailure() {
  DosFaults& faults = State().faults;
  ++faults.operations;
  return faults.fail_operation != 0 && faults.operations == faults.fail_operation;
}

bool RememberFd(int fd) {
  for (int& slot : State().open_fds) {
    if (slot == 0) {
      slot = fd + 1;
      return true;
    }
  }
  return false;
}

bool IsOpen(int fd) {
  if (fd < 0) return false;
  for (const int slot : State().open_fds) {
    if (slot == fd + 1) return true;
  }
  return false;
}

// False when the services did not open fd (or closed it already).
bool ForgetFd(int fd) {
  if (fd < 0) return false;
  for (int& slot : State().open_fds) {
    if (slot == fd + 1) {
      slot = 0;
      return true;
    }
  }
  return false;
}

// The file just opened may be truncated: a plain file of this user, with no
// other name, that no other store holds, and, when it was there before,
// whose permission bits let its owner write it (DOS refuses to create over a
// read-only file; root is held to the bits too).
bool SafeToTruncate(int fd, bool fresh) {
  struct stat info {};
  if (fstat(fd, &info) != 0) return false;
  if (!S_ISREG(info.st_mode) || info.st_nlink != 1 || info.st_uid != geteuid()) return false;
  if (!fresh && (info.st_mode & S_IWUSR) == 0) return false;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) return false;
  if (fchmod(fd, S_IRUSR | S_IWUSR) != 0) return false;
  const int flags = fcntl(fd, F_GETFL);
  return flags != -1 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

void ForgetCreated(CreatedFile& record) {
  if (record.dir_fd >= 0) close(record.dir_fd);
  record = CreatedFile{};
}

CreatedFile* FindCreated(const std::string& path) {
  for (CreatedFile& record : State().created) {
    if (record.dir_fd >= 0 && record.path == path) return &record;
  }
  return nullptr;
}

// Notes the directory of a file just created; false when every slot holds
// an open file.
bool RememberCreated(int dir_fd, int fd, const std::string& path, const std::string& name) {
  if (CreatedFile* same = FindCreated(path)) ForgetCreated(*same);
  CreatedFile* slot = nullptr;
  for (CreatedFile& record : State().created) {
    if (record.dir_fd < 0) slot = &record;
  }
  for (CreatedFile& record : State().created) {
    if (!slot && record.fd < 0) slot = &record;
  }
  if (!slot) return false;
  ForgetCreated(*slot);
  slot->dir_fd = dir_fd;
  slot->fd = fd;
  slot->path = path;
  slot->name = name;
  return true;
}

void NoteClosed(int fd) {
  for (CreatedFile& record : State().created) {
    if (record.dir_fd >= 0 && record.fd == fd) record.fd = -1;
  }
}

// Opens the file `name` in the directory, creating it owner-only when it is
// not there; `fresh` tells which. Never follows a symbolic link at the name.
int OpenOrCreate(int dir_fd, const char* name, bool& fresh) {
  constexpr int kFlags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int fd = openat(dir_fd, name, kFlags | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR);
  fresh = fd >= 0;
  if (fd < 0 && errno == EEXIST) fd = openat(dir_fd, name, kFlags);
  return fd;
}

// Transfers the whole block through op (read or write), resuming after
// interruptions and partial transfers; false when it cannot complete.
template <class Transfer>
bool TransferAll(std::size_t bytes, Transfer op) {
  std::size_t done = 0;
  while (done < bytes) {
    const ssize_t n = op(done, bytes - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

DosFaults& DosFaultInjection() { return State().faults; }

bool DosCreate(const std::string& path, DosFile& file) {
  if (InjectedFailure() || State().faults.fail_create) return false;
  if (path.empty() || path.find('\0') != std::string::npos || path.back() == '/') return false;
  const std::size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const int dir_fd = open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) return false;
  bool fresh = false;
  const int fd = OpenOrCreate(dir_fd, name.c_str(), fresh);
  if (fd < 0) {
    close(dir_fd);
    return false;
  }
  if (!SafeToTruncate(fd, fresh) || !RememberFd(fd)) {
    close(fd);
    close(dir_fd);
    return false;
  }
  if (ftruncate(fd, 0) != 0 || !RememberCreated(dir_fd, fd, path, name)) {
    ForgetFd(fd);
    close(fd);
    close(dir_fd);
    return false;
  }
  file.fd = fd;
  return true;
}

bool DosTruncate(DosFile file) {
  if (InjectedFailure() || State().faults.fail_create) return false;
  return IsOpen(file.fd) && ftruncate(file.fd, 0) == 0;
}

bool DosSeek(DosFile file, std::int64_t position) {
  if (InjectedFailure() || State().faults.fail_seek) return false;
  if (!IsOpen(file.fd) || position < 0) return false;
  return lseek(file.fd, static_cast<off_t>(position), SEEK_SET) == static_cast<off_t>(position);
}

bool DosBlockRead(DosFile file, void* buffer, std::size_t bytes) {
  if (InjectedFailure() || !IsOpen(file.fd)) return false;
  auto* out = static_cast<unsigned char*>(buffer);
  const bool short_read = State().faults.short_read;
  const std::size_t available = short_read ? bytes / 2 : bytes;
  return TransferAll(bytes, [&](std::size_t done, std::size_t left) -> ssize_t {
    if (done >= available) return 0;  // the injected end of the file
    return read(file.fd, out + done, std::min(left, available - done));
  });
}

bool DosBlockWrite(DosFile file, const void* buffer, std::size_t bytes) {
  if (InjectedFailure() || !IsOpen(file.fd)) return false;
  const auto* in = static_cast<const unsigned char*>(buffer);
  const bool disk_full = State().faults.disk_full;
  const std::size_t room = disk_full ? bytes / 2 : bytes;
  return TransferAll(bytes, [&](std::size_t done, std::size_t left) -> ssize_t {
    if (done >= room) {
      errno = ENOSPC;
      return -1;
    }
    return write(file.fd, in + done, std::min(left, room - done));
  });
}

bool DosClose(DosFile& file) {
  const bool injected = InjectedFailure() || State().faults.fail_close;
  // A handle that a reset closed already may since name another file.
  const bool known = ForgetFd(file.fd);
  if (known) NoteClosed(file.fd);
  const bool closed = known && close(file.fd) == 0;
  file.fd = -1;
  return closed && !injected;
}

bool DosDelete(const std::string& path) {
  if (InjectedFailure() || State().faults.fail_delete) return false;
  if (path.empty() || path.find('\0') != std::string::npos) return false;
  CreatedFile* created = FindCreated(path);
  if (!created) return unlink(path.c_str()) == 0;
  const bool deleted = unlinkat(created->dir_fd, created->name.c_str(), 0) == 0;
  ForgetCreated(*created);
  return deleted;
}

bool GetCurrentDir(std::string& directory) {
  if (InjectedFailure() || State().faults.fail_current_dir) return false;
  std::vector<char> buffer(PATH_MAX + 1, '\0');
  if (getcwd(buffer.data(), buffer.size()) == nullptr || buffer[0] != '/') return false;
  directory = buffer.data();
  return true;
}

std::int32_t ClampFreeSpace(std::int64_t bytes) {
  if (bytes < 0) return kFreeSpaceUnknown;
  return bytes > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(bytes);
}

std::int32_t DosFreeSpace() {
  if (InjectedFailure()) return kFreeSpaceUnknown;
  const DosFaults& faults = State().faults;
  if (faults.free_space) return ClampFreeSpace(*faults.free_space);
  struct statvfs info {};
  if (statvfs(".", &info) != 0) return kFreeSpaceUnknown;
  const std::uint64_t block = info.f_frsize ? info.f_frsize : info.f_bsize;
  // Any product beyond the clamp is the clamp; dividing first avoids overflow.
  if (block != 0 && info.f_bavail > std::uint64_t(INT32_MAX) / block) return INT32_MAX;
  return ClampFreeSpace(static_cast<std::int64_t>(info.f_bavail * block));
}

void ResetDos() {
  for (int& slot : State().open_fds) {
    if (slot != 0) close(slot - 1);
    slot = 0;
  }
  for (CreatedFile& record : State().created) ForgetCreated(record);
  State().faults = DosFaults{};
}

}  // namespace tabulon::platform
