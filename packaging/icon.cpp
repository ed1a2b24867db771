// tabulon_icon SCREEN.png ICON.png SIZE: the desktop icon from a screenshot
// of the program. The part of the screen that differs from its bottom-right
// pixel (the window on the black screen) is centred in a square with
// transparent margins and scaled to SIZE x SIZE; each icon pixel is the
// average of the screen area it covers, weighted by the covered fraction of
// every screen pixel. Run at build time; the output depends only on the
// screenshot.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // row by row, four bytes a pixel
  const std::uint8_t* At(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

bool ReadRgba(const char* path, Image& image) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path)) return false;
  png.format = PNG_FORMAT_RGBA;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.rgba.resize(PNG_IMAGE_SIZE(png));
  const bool ok = png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr) != 0;
  png_image_free(&png);
  return ok && image.width > 0 && image.height > 0;
}

bool WriteRgba(const char* path, const Image& image) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGBA;
  return png_image_write_to_file(&png, path, 0, image.rgba.data(), 0, nullptr) != 0;
}

struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
};

// The smallest box holding every pixel unlike the bottom-right one; the
// whole image when all are alike.
Box ContentBox(const Image& image) {
  const std::uint8_t* background = image.At(image.width - 1, image.height - 1);
  Box box{image.width, image.height, 0, 0};
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (std::memcmp(image.At(x, y), background, 4) == 0) continue;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x + 1);
      box.bottom = std::max(box.bottom, y + 1);
    }
  }
  if (box.right == 0) box = Box{0, 0, image.width, image.height};
  return box;
}

// The overlap of icon pixel `out` (source span out*scale..(out+1)*scale) with
// source pixel `in`.
double Coverage(int out, double scale, int in) {
  const double low = std::max(out * scale, double(in));
  const double high = std::min((out + 1) * scale, double(in + 1));
  return high > low ? high - low : 0.0;
}

Image MakeIcon(const Image& screen, int size) {
  const Box box = ContentBox(screen);
  const int width = box.right - box.left, height = box.bottom - box.top;
  const int side = std::max(width, height);
  // The content's place in the square; pixels outside it are transparent.
  const int offset_x = (side - width) / 2, offset_y = (side - height) / 2;
  const double scale = double(side) / size;
  Image icon;
  icon.width = icon.height = size;
  icon.rgba.assign(static_cast<std::size_t>(size) * size * 4, 0);
  for (int oy = 0; oy < size; ++oy) {
    for (int ox = 0; ox < size; ++ox) {
      double sum[4] = {0, 0, 0, 0};  // red, green and blue weighted by alpha; alpha
      double area = 0;
      const int y_end = std::min(side, int(std::ceil((oy + 1) * scale)));
      const int x_end = std::min(side, int(std::ceil((ox + 1) * scale)));
      for (int sy = int(oy * scale); sy < y_end; ++sy) {
        const double wy = Coverage(oy, scale, sy);
        for (int sx = int(ox * scale); sx < x_end; ++sx) {
          const double w = wy * Coverage(ox, scale, sx);
          area += w;
          const int x = sx - offset_x, y = sy - offset_y;
          if (x < 0 || y < 0 || x >= width || y >= height) continue;
          const std::uint8_t* p = screen.At(box.left + x, box.top + y);
          const double alpha = w * p[3];
          for (int c = 0; c < 3; ++c) sum[c] += alpha * p[c];
          sum[3] += alpha;
        }
      }
      std::uint8_t* q = &icon.rgba[(static_cast<std::size_t>(oy) * size + ox) * 4];
      if (sum[3] <= 0 || area <= 0) continue;
      for (int c = 0; c < 3; ++c) q[c] = static_cast<std::uint8_t>(std::lround(sum[c] / sum[3]));
      q[3] = static_cast<std::uint8_t>(std::lround(sum[3] / area));
    }
  }
  return icon;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: tabulon_icon SCREEN.png ICON.png SIZE\n");
    return 2;
  }
  char* end = nullptr;
  const long size = std::strtol(argv[3], &end, 10);
  if (*argv[3] == '\0' || *end != '\0' || size < 1 || size > 1024) {
    std::fprintf(stderr, "tabulon_icon: SIZE must be 1-1024, not '%s'\n", argv[3]);
    return 2;
  }
  Image screen;
  if (!ReadRgba(argv[1], screen)) {
    std::fprintf(stderr, "tabulon_icon: cannot read the PNG file %s\n", argv[1]);
    return 1;
  }
  if (!WriteRgba(argv[2], MakeIcon(screen, static_cast<int>(size)))) {
    std::fprintf(stderr, "tabulon_icon: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
