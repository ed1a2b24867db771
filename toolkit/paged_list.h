// Paged lists: long lists of lines read page by page from the display swap
// file, with a scroll row. Records live in the registry's paged-list table;
// the toolkit offers no operation that creates one.
//
// Not built yet: the draw operation and the handler are empty steps, so that
// the click dispatch already has its paged-list step in place.
#pragma once

#include <cstdint>

namespace tabulon {

void DrawPagedList(std::uint8_t list);
// The paged-list step of a click.
void ClickPagedList();

}  // namespace tabulon
