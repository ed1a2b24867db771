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

#include "host/host.h"
#include "host/vga_render.h"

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

bool WriteTemporary(int fd, const std::string& temporary, const std::vector<std::uint8_t>& rgb,
                    std::string& error) {
  if (fchmod(fd, NewFileMode()) != 0) {
    error = SystemError("screenshot: cannot set the mode of", temporary);
    close(fd);
    return false;
  }
  std::FILE* file = fdopen(fd, "wb");
  if (!file) {
    error = SystemError("screenshot: cannot write", temporary);
    close(fd);
    return false;
  }
  bool ok = EncodePng(file, rgb, error);
  if (ok && std::fflush(file) != 0) {
    error = SystemError("screenshot: cannot write", temporary);
    ok = false;
  }
  if (std::fclose(file) != 0 && ok) {
    error = SystemError("screenshot: cannot write", temporary);
    ok = false;
  }
  return ok;
}

}  // namespace

bool WriteScreenshot(const std::string& path, std::string& error) {
  if (!CheckTarget(path, error)) return false;
  const std::vector<std::uint8_t> rgb = RenderRgb();
  std::string temporary = path + ".XXXXXX";
  std::vector<char> name(temporary.begin(), temporary.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) {
    error = SystemError("screenshot: cannot create a file beside", path);
    return false;
  }
  temporary = name.data();
  if (!WriteTemporary(fd, temporary, rgb, error)) {
    unlink(temporary.c_str());
    return false;
  }
  if (rename(temporary.c_str(), path.c_str()) != 0) {
    error = SystemError("screenshot: cannot write", path);
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace tabulon::host
