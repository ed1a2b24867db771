#include "toolkit/list_box.h"

#include <algorithm>

#include "console/mouse.h"
#include "console/text_screen.h"
#include "platform/memory.h"
#include "toolkit/colors.h"
#include "toolkit/registry.h"

namespace tabulon {
namespace {

inline constexpr int kMaxWidth = platform::kScreenColumns - 1;  // columns x to x + 79: the whole screen row
inline constexpr int kMaxHeight = platform::kScreenRows;

// The bar covers columns x to x + w: the item, then blanks up to the width.
// Its window ends one row below the box, as it always has; a bar is drawn
// only for a selection on one of the box's item rows.
void DrawSelectionBar(const ListBoxRecord& list) {
  const int limit = std::min<int>(std::min<int>(list.item_count, list.height), kListItemSlots);
  if (list.selected < 1 || list.selected > limit) return;
  const Text80& item = list.items[list.selected - 1];
  SelectColors(Colors().ListSelected);
  SetWindowBounds(list.x, list.y, Bound(list.x + list.width), Bound(list.y + list.height));
  GotoXY(1, Byte(list.selected));
  WriteText(item);
  WriteBlanks(list.width - static_cast<int>(item.size()) + 1);
}

}  // namespace

void CreateListBox(std::uint8_t x, std::uint8_t y, std::uint8_t width, std::uint8_t height) {
  if (width > kMaxWidth || height < 1 || height > kMaxHeight) platform::RunError(201);
  ListBoxRecord& list = AddRecord(CurrentTables().list_boxes);
  list.x = x;
  list.y = y;
  list.width = width;
  list.height = height;
  DrawListBox(CurrentTables().list_boxes.count);
}

void AddListItem(std::uint8_t number, const PString& text) {
  ListBoxRecord& list = ListBox(number);
  const int slots = std::min<int>(list.height, kListItemSlots);
  if (list.item_count >= slots || text.size() > list.width + 1u) platform::RunError(201);
  ListItem(list, list.item_count + 1) = text;
  list.item_count = static_cast<std::uint16_t>(list.item_count + 1);
  if (list.selected == 0) list.selected = 1;
  DrawListBox(number);
}

void DrawListBox(std::uint8_t number) {
  ListBoxRecord& list = ListBox(number);
  MouseHide();
  SelectColors(Colors().ListBody);
  SetWindowBounds(list.x, list.y, Bound(list.x + list.width), Bound(list.y + list.height - 1));
  ClearWindow();
  const int items = std::min<int>(list.item_count, kListItemSlots);
  for (int k = 1; k <= items; ++k) {
    GotoXY(1, Byte(k));
    WriteText(ListItem(list, k));
  }
  DrawSelectionBar(list);
  SetWholeScreenWindow();
  ListChoice(number) = Byte(list.selected);
  MouseShow();
}

// A row below the last item is no hit: the click goes on to the next box.
void ClickListBox() {
  WaitForRelease();
  ReadPointer();
  const int c = Registry().PointerColumn;
  const int r = Registry().PointerRow;
  for (int n = 1; n <= CurrentTables().list_boxes.count; ++n) {
    ListBoxRecord& list = ListBox(n);
    const bool inside = list.y <= r && r <= list.y + list.height - 1 && list.x <= c && c <= list.x + list.width;
    if (!inside || r - list.y >= list.item_count) continue;
    list.selected = static_cast<std::uint16_t>(r - list.y + 1);
    if (list.selected != ListChoice(n)) DrawListBox(Byte(n));
    return;
  }
}

void SetListBoxHint(std::uint8_t number, const PString& hint) { ListBox(number).hint = hint; }

}  // namespace tabulon
