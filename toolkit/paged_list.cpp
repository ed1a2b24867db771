#include "toolkit/paged_list.h"

namespace tabulon {

void DrawPagedList(std::uint8_t) {}

void ClickPagedList() {}

}  // namespace tabulon
