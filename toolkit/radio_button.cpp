#include "toolkit/radio_button.h"

namespace tabulon {

void SelectRadioButton(std::uint8_t) {}

void ClickRadioButton() {}

}  // namespace tabulon
