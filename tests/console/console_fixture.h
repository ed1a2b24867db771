// Starts each console test from the PC as DOS leaves it and console state zero.
#pragma once

#include <gtest/gtest.h>

#include "console/mouse.h"
#include "console/screen_stack.h"
#include "console/text_screen.h"
#include "console/video_setup.h"
#include "platform/machine.h"

namespace tabulon {

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetMachine();
    ResetConsole();
  }
};

inline std::uint8_t CharAt(int column, int row) { return static_cast<std::uint8_t>(LoadCell(column, row)); }
inline std::uint8_t AttributeAt(int column, int row) { return static_cast<std::uint8_t>(LoadCell(column, row) >> 8); }

}  // namespace tabulon
