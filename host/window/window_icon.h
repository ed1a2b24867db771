// The program's desktop icon, the one its menu entry shows, for the window.
//
// Found beside the executable (/proc/self/exe): installed as
// <prefix>/share/icons/hicolor/SxS/apps/NAME.png for <prefix>/bin/NAME, and
// in the build tree as packaging/icon/NAME-S.png beside the program, the
// largest size first. A program without one has none.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tabulon::host {

struct IconImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // row by row, four bytes a pixel
};

// False when no icon of that name is found or readable.
bool LoadProgramIcon(const std::string& name, IconImage& icon);

}  // namespace tabulon::host
