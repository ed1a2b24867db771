// Key sequences for tests: tokens separated by blanks, as the command line
// names the keys ("12 x 3 ="). A run of digits and points is typed key by key;
// "#n" presses the raw code n (0 or 29..255: a click that hit no key).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "calc/engine.h"

namespace tabulon {

inline void PressToken(std::string_view token) {
  if (token.size() > 1 && token[0] == '#') {
    PressKey(static_cast<std::uint8_t>(std::stoi(std::string(token.substr(1)))));
    return;
  }
  if (token.find_first_not_of("0123456789.") == std::string_view::npos) {
    for (char c : token) PressKey(KeyCodeFromToken(std::string_view(&c, 1)));
    return;
  }
  const std::uint8_t code = KeyCodeFromToken(token);
  ASSERT_NE(code, 0) << "no key named '" << token << "'";
  PressKey(code);
}

inline void PressKeys(std::string_view keys) {
  std::size_t start = 0;
  while (start < keys.size()) {
    const std::size_t end = std::min(keys.find(' ', start), keys.size());
    if (end > start) PressToken(keys.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace tabulon
