/*
 * Prepares the process for a run, writes its output, and turns the way the run ended into an exit
 * status. PrepareProcess records which standard descriptors were closed, and WriteStandardOutput
 * consults that record later, so it has to run before anything is written. The memory set aside by
 * KeepMemoryForTheEnd is given up at the first failed operator new, leaving room for EndOfRun to
 * build and write the screen text.
 */
#include "host/core/process.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "host/core/screen_text.h"
#include "platform/input.h"

namespace tabulon::host {
namespace {

// More than a run's end allocates; above malloc's mapping threshold, so that
// freeing it gives the address space back too (a limit on it is what runs
// out).
constexpr std::size_t kEndReserveBytes = 256 * 1024;

struct ProcessState {
  bool closed_at_start[3] = {false, false, false};
  void* end_reserve = nullptr;
};
ProcessState process;

// The failed allocation still throws; the freed block serves later ones. Clearing the pointer
// makes a second failure free null, which does nothing.
void OnAllocationFailure() {
  std::free(process.end_reserve);
  process.end_reserve = nullptr;
  throw std::bad_alloc();
}

bool Printable(unsigned char c) { return c >= 0x20 && c < 0x7F; }

}  // namespace

bool PrepareProcess() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is this one: every lower descriptor is open.
    const int held = ::open("/dev/null", O_RDWR);
    if (held != fd) {
      if (held >= 0) ::close(held);
      return false;
    }
    // Descriptor fd now leads to /dev/null, where writes succeed, so only this flag still tells
    // that output would be lost.
    process.closed_at_start[fd] = true;
  }
  // With the signal ignored, a write past the file size limit fails with EFBIG instead of ending
  // the process.
  std::signal(SIGXFSZ, SIG_IGN);
  return true;
}

bool KeepMemoryForTheEnd() {
  if (!process.end_reserve) process.end_reserve = std::malloc(kEndReserveBytes);
  std::set_new_handler(OnAllocationFailure);
  return process.end_reserve != nullptr;
}

bool StandardInputClosedAtStart() { return process.closed_at_start[STDIN_FILENO]; }
bool StandardOutputClosedAtStart() { return process.closed_at_start[STDOUT_FILENO]; }

bool WriteWholly(std::FILE* stream, std::string_view text) {
  // The loop below bypasses stdio's buffer, so text already buffered must go out first to keep its
  // order.
  if (std::fflush(stream) != 0) return false;
  const int fd = ::fileno(stream);
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EAGAIN) {
      // A non-blocking descriptor is full: wait without a time limit until it takes more, then
      // retry from `done`.
      struct pollfd room = {fd, POLLOUT, 0};
      if (::poll(&room, 1, -1) < 0 && errno != EINTR) return false;
    } else if (n == 0 || errno != EINTR) {
      // A write of zero bytes sets no errno, so one is supplied for the caller's message.
      if (n == 0) errno = EIO;
      return false;
    }
  }
  return true;
}

bool WriteStandardOutput(std::string_view text, std::string& error) {
  if (text.empty()) return true;
  if (StandardOutputClosedAtStart()) {
    error = "cannot write to standard output: it was closed";
    return false;
  }
  errno = 0;
  const bool written = WriteWholly(stdout, text);
  if (!written) {
    error = std::string("cannot write to standard output: ") + (errno ? std::strerror(errno) : "write error");
    // A failed flush leaves the stream's error flag set.
    std::clearerr(stdout);
  }
  return written;
}

std::string EscapedText(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (Printable(u)) {
      out += c;
    } else {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02X", u);
      out += code;
    }
  }
  return out;
}

void ReportError(std::string_view program, std::string_view message) {
  std::string line = EscapedText(program) + ": ";
  // Line feeds split the message and stay line breaks; other unprintable bytes are escaped, so
  // "a\tb" prints as a\x09b.
  for (std::size_t start = 0;;) {
    const std::size_t end = message.find('\n', start);
    line += EscapedText(message.substr(start, end == message.npos ? message.npos : end - start)) + "\n";
    if (end == message.npos) break;
    start = end + 1;
  }
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

// Uses plain write calls, which need no heap.
void ReportOutOfMemory(const char* program) {
  static constexpr char kText[] = ": out of memory\n";
  (void)!::write(STDERR_FILENO, program, std::strlen(program));
  (void)!::write(STDERR_FILENO, kText, sizeof kText - 1);
}

int EndOfRun(const std::string& program, int status, bool failed) {
  std::string error;
  const bool written = WriteStandardOutput(ScreenEndText(), error);
  // Checked after the write, since building the text can itself run out; this outranks a
  // successful write.
  if (platform::HostOutOfMemory()) {
    ReportOutOfMemory(program.c_str());
    return 2;
  }
  if (written) return status;
  // `failed` silences only the message; the status is 2 either way.
  if (!failed) ReportError(program, error);
  return 2;
}

}  // namespace tabulon::host
