#include "toolkit/input_line.h"

namespace tabulon {

void DrawInputLine(std::uint8_t) {}

void EditInputLine() {}

}  // namespace tabulon
