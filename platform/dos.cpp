#include "platform/dos.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <vector>

namespace tabulon::platform {
namespace {

// The handles the services opened, so that a reset can close them all; as in
// DOS the table is small and a create beyond it fails.
inline constexpr int kHandleSlots = 16;

struct DosState {
  int open_fds[kHandleSlots] = {};  // 0: free slot (stored as fd + 1)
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
// other name, that no other store holds.
bool SafeToTruncate(int fd) {
  struct stat info {};
  if (fstat(fd, &info) != 0) return false;
  if (!S_ISREG(info.st_mode) || info.st_nlink != 1 || info.st_uid != geteuid()) return false;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) return false;
  if (fchmod(fd, S_IRUSR | S_IWUSR) != 0) return false;
  const int flags = fcntl(fd, F_GETFL);
  return flags != -1 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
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
  if (path.empty() || path.find('\0') != std::string::npos) return false;
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                      S_IRUSR | S_IWUSR);
  if (fd < 0) return false;
  if (!SafeToTruncate(fd) || !RememberFd(fd)) {
    close(fd);
    return false;
  }
  if (ftruncate(fd, 0) != 0) {
    ForgetFd(fd);
    close(fd);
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
  const bool closed = known && close(file.fd) == 0;
  file.fd = -1;
  return closed && !injected;
}

bool DosDelete(const std::string& path) {
  if (InjectedFailure() || State().faults.fail_delete) return false;
  if (path.empty() || path.find('\0') != std::string::npos) return false;
  return unlink(path.c_str()) == 0;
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
  State().faults = DosFaults{};
}

}  // namespace tabulon::platform
