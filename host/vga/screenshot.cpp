// Screenshots: the current screen, drawn as the VGA draws it in the first
// half of both blink periods, written as a 720 x 400 8-bit RGB PNG.
//
// The picture is written to a fresh temporary file beside the target and
// renamed over it when complete, so a failed write never leaves a truncated
// image and an existing symbolic link, device or directory at the path is
// refused rather than written through or replaced.
#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/vga/screenshot.h"

#include "host/vga/vga_render.h"

namespace tabulon::host {
namespace {

std::string SystemError(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

// Refuses an empty path, a path naming a directory, and any existing
// target that is not a plain file.
bool CheckTarget(const std::string& path, std::string& error) {
  if (path.empty() || path.back() == '/') {
    error = "screenshot: no file name given";
    return false;
  }
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return true;
    error = SystemError("screenshot: cannot inspect", path);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    error = "screenshot: " + path + " exists and is not a regular file";
    return false;
  }
  return true;
}

std::vector<std::uint8_t> RenderRgb() {
  ScreenState state;
  CaptureScreen(state);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
  RenderScreen(state, BlinkPhaseAt(0), pixels.data(), kScreenWidth);
  std::vector<std::uint8_t> rgb(pixels.size() * 3);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    rgb[3 * i] = static_cast<std::uint8_t>(pixels[i] >> 16);
    rgb[3 * i + 1] = static_cast<std::uint8_t>(pixels[i] >> 8);
    rgb[3 * i + 2] = static_cast<std::uint8_t>(pixels[i]);
  }
  return rgb;
}

// Writes the PNG to an open stream; false with libpng's message on failure.
bool EncodePng(std::FILE* file, const std::vector<std::uint8_t>& rgb, std::string& error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = kScreenWidth;
  image.height = kScreenHeight;
  image.format = PNG_FORMAT_RGB;
  const int ok = png_image_write_to_stdio(&image, file, 0, rgb.data(), kScreenWidth * 3, nullptr);
  if (!ok) error = std::string("screenshot: PNG encoding failed: ") + image.message;
  png_image_free(&image);
  return ok != 0;
}

// The mode a newly created file gets under the process's umask.
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// The temporary file beside the target while it is written: closed and
// removed on every way out (a failed write, a failed allocation) unless it
// was renamed over the target.
struct TemporaryFile {
  std::vector<char> name;  // the target's path and ".XXXXXX", then the name made
  int fd = -1;
  std::FILE* stream = nullptr;
  bool created = false;
  bool renamed = false;
  explicit TemporaryFile(const std::string& target) : name(target.begin(), target.end()) {
    for (const char c : {'.', 'X', 'X', 'X', 'X', 'X', 'X', '\0'}) name.push_back(c);
  }
  ~TemporaryFile() {
    if (stream) std::fclose(stream);
    else if (fd >= 0) close(fd);
    if (created && !renamed) unlink(name.data());
  }
  std::string path() const { return name.data(); }
};

bool WriteTemporary(TemporaryFile& temporary, const std::vector<std::uint8_t>& rgb, std::string& error) {
  if (fchmod(temporary.fd, NewFileMode()) != 0) {
    error = SystemError("screenshot: cannot set the mode of", temporary.path());
    return false;
  }
  temporary.stream = fdopen(temporary.fd, "wb");
  if (!temporary.stream) {
    error = SystemError("screenshot: cannot write", temporary.path());
    return false;
  }
  bool ok = EncodePng(temporary.stream, rgb, error);
  if (ok && std::fflush(temporary.stream) != 0) {
    error = SystemError("screenshot: cannot write", temporary.path());
    ok = false;
  }
  const bool closed = std::fclose(temporary.stream) == 0;
  temporary.stream = nullptr;
  temporary.fd = -1;
  if (!closed && ok) {
    error = SystemError("screenshot: cannot write", temporary.path());
    ok = false;
  }
  return ok;
}

}  // namespace

bool WriteScreenshot(const std::string& path, std::string& error) {
  if (!CheckTarget(path, error)) return false;
  const std::vector<std::uint8_t> rgb = RenderRgb();
  TemporaryFile temporary(path);
  temporary.fd = mkstemp(temporary.name.data());
  if (temporary.fd < 0) {
    error = SystemError("screenshot: cannot create a file beside", path);
    return false;
  }
  temporary.created = true;
  if (!WriteTemporary(temporary, rgb, error)) return false;
  if (rename(temporary.name.data(), path.c_str()) != 0) {
    error = SystemError("screenshot: cannot write", path);
    return false;
  }
  temporary.renamed = true;
  return true;
}

}  // namespace tabulon::host
