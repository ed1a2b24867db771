/*
 * Tries a short list of PNG paths, larger sizes first, and decodes the first one that reads into
 * plain RGBA bytes.
 */
#include "host/window/window_icon.h"

#include <png.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

namespace tabulon::host {
namespace {

namespace fs = std::filesystem;

constexpr int kIconSizes[] = {256, 48};  // the largest first; the window system scales
constexpr int kMaxIconSide = 1024;       // a larger picture is no icon of ours

bool ReadRgba(const fs::path& path, IconImage& icon) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
  // Set before PNG_IMAGE_SIZE, which depends on it: 256 x 256 at four bytes a pixel makes 262144
  // bytes.
  png.format = PNG_FORMAT_RGBA;
  if (png.width == 0 || png.height == 0 || png.width > kMaxIconSide || png.height > kMaxIconSide) {
    png_image_free(&png);
    return false;
  }
  // From here on a failed decode leaves icon altered, so its contents count only when the result
  // is true.
  icon.width = static_cast<int>(png.width);
  icon.height = static_cast<int>(png.height);
  icon.rgba.resize(PNG_IMAGE_SIZE(png));
  const bool read = png_image_finish_read(&png, nullptr, icon.rgba.data(), 0, nullptr) != 0;
  png_image_free(&png);
  return read;
}

}  // namespace

bool LoadProgramIcon(const std::string& name, IconImage& icon) {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  // A slash would let the name point outside the two icon folders.
  if (error || name.empty() || name.find('/') != std::string::npos) return false;
  const fs::path folder = program.parent_path();
  for (int size : kIconSizes) {
    const std::string side = std::to_string(size);
    const fs::path places[] = {
        folder.parent_path() / "share/icons/hicolor" / (side + "x" + side) / "apps" / (name + ".png"),
        folder / "packaging/icon" / (name + "-" + side + ".png"),
    };
    // Size outranks place: a 256 in the build tree is taken before an installed 48.
    for (const fs::path& place : places)
      if (ReadRgba(place, icon)) return true;
  }
  return false;
}

}  // namespace tabulon::host
