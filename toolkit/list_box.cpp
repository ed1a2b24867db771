#include "toolkit/list_box.h"

namespace tabulon {

void DrawListBox(std::uint8_t) {}

void ClickListBox() {}

}  // namespace tabulon
