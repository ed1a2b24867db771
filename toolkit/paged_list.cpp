#include "toolkit/paged_list.h"

#include <algorithm>

#include "platform/memory.h"
#include "real48/real48.h"
#include "console/mouse.h"
#include "console/text_screen.h"
#include "swapstore/swap_store.h"
#include "toolkit/colors.h"
#include "toolkit/registry.h"

namespace tabulon {
namespace {

inline constexpr int kMaxWidth = platform::kScreenColumns - 1;  // columns x to x + 79: the whole screen row
inline constexpr int kMaxHeight = platform::kScreenRows;
inline constexpr int kPagesPerLayer = 5;

// Line numbers are computed in 64 bits: a record a program filled with a
// huge page number must not overflow the product.
std::int64_t FirstLineBefore(const PagedListRecord& list) {
  return std::int64_t(list.height - 1) * (std::int64_t(list.view_page) - 1);
}

// Line j of list `number`; a line the store cannot hold reads as empty.
PString ReadLine(std::uint8_t number, std::int64_t j) {
  if (j < 1 || j > kPagedLinesMax) return PString();
  return ReadSwapRecord(PagedListSwapPage(number), static_cast<std::int32_t>(j));
}

// The selected row pulled back to the last line when it lies beyond it; a
// row outside the page (only a program writing the record makes one) is
// brought to the nearest text row first.
void CorrectSelectedRow(PagedListRecord& list) {
  const int n = list.height - 1;
  list.selected_row = std::clamp<std::int32_t>(list.selected_row, 1, n);
  if (list.line_count < FirstLineBefore(list) + list.selected_row) list.selected_row = list.line_count % n;
  if (list.selected_row < 1) list.selected_row = 1;
}

void DrawLines(std::uint8_t number, const PagedListRecord& list) {
  SelectColors(Colors().PagedBody);
  SetWindowBounds(list.x, list.y, Bound(list.x + list.width), Bound(list.y + list.height - 2));
  ClearWindow();
  for (int r = 1; r <= list.height - 1; ++r) {
    const std::int64_t j = FirstLineBefore(list) + r;
    if (j > list.line_count) break;
    GotoXY(1, Byte(r));
    WriteText(ReadLine(number, j));
  }
}

// The bar covers columns x to x + w: the line, then blanks up to the width.
// A selected line past the line count (an empty list, or a page beyond the
// last) is shown empty: its record may still hold a line of an earlier list
// in the same slot.
void DrawSelectedLine(std::uint8_t number, const PagedListRecord& list) {
  const std::int64_t j = FirstLineBefore(list) + list.selected_row;
  const PString line = j <= list.line_count ? ReadLine(number, j) : PString();
  SelectColors(Colors().PagedSelected);
  SetWindowBounds(list.x, list.y, Bound(list.x + list.width), Bound(list.y + list.height - 1));
  GotoXY(1, Byte(list.selected_row));
  WriteText(line);
  WriteBlanks(list.width - static_cast<int>(line.size()) + 1);
}

// Trunc(c / d * w) - 1 filled cells in Real48, between the two end cells;
// on the last page the bar is full. A failed division (a page count of 0
// written into the record) fills nothing.
int PositionCells(const PagedListRecord& list) {
  const RealResult ratio = RealDiv(RealFromInt(list.view_page), RealFromInt(list.page_count));
  if (!ratio.ok()) return 0;
  const RealResult cells = RealMul(ratio.value, RealFromInt(list.width));
  const IntResult filled = RealTrunc(cells.value);
  if (!cells.ok() || !filled.ok() || filled.value <= 0) return 0;
  return std::min(filled.value - 1, list.width - 1);
}

void DrawPositionBar(const PagedListRecord& list) {
  if (list.width == 0) return;
  const int filled = PositionCells(list);
  SelectColors(Colors().GaugeBar);
  GotoXY(Byte(list.x + 1), Byte(list.y + list.height - 1));
  WriteBlanks(filled);
  SelectColors(Colors().GaugeRest);
  if (list.view_page < list.page_count) WriteBlanks(list.width - filled - 1);
}

// A click on a text row; true when it belongs to this list (no further list
// is visited). The redraw is skipped only when the selected row stayed and
// PagedChoice already names the selected line: a row pulled back by a page
// turn and clicked again must be drawn anew.
bool ClickTextRow(std::uint8_t number, PagedListRecord& list, int c, int r) {
  const bool inside = list.y <= r && r <= list.y + list.height - 2 && list.x <= c && c <= list.x + list.width;
  if (!inside || r - list.y >= list.line_count) return false;
  const std::int32_t row = r - list.y + 1;
  const std::int32_t old_row = list.selected_row;
  if (FirstLineBefore(list) + row <= list.line_count) list.selected_row = row;
  const std::int64_t selected = FirstLineBefore(list) + list.selected_row;
  if (list.selected_row == old_row && selected == PagedChoice(number)) return true;
  PagedChoice(number) = static_cast<std::uint16_t>(selected);
  DrawPagedList(number);
  return true;
}

// A click on the scroll row's end cells; true when it turned a page.
bool ClickScrollRow(std::uint8_t number, PagedListRecord& list, int c, int r) {
  if (r != list.y + list.height - 1) return false;
  if (c == list.x && list.view_page > 1) {
    --list.view_page;
  } else if (c == list.x + list.width && list.view_page < list.page_count) {
    ++list.view_page;
  } else {
    return false;
  }
  DrawPagedList(number);
  return true;
}

}  // namespace

void CreatePagedList(std::uint8_t x, std::uint8_t y, std::uint8_t width, std::uint8_t height,
                     std::int32_t line_count) {
  if (height < 2 || height > kMaxHeight || width > kMaxWidth) platform::RunError(201);
  if (line_count < 0 || line_count > kPagedLinesMax) platform::RunError(201);
  const int rows = height - 1;
  const std::int32_t pages = std::max<std::int32_t>(1, (line_count + rows - 1) / rows);
  PagedListRecord& list = AddRecord(CurrentTables().paged_lists);
  list.x = x;
  list.y = y;
  list.width = width;
  list.height = height;
  list.selected_row = 1;
  list.line_count = line_count;
  list.view_page = 1;
  list.page_count = pages;
  if (!DisplaySwapReady()) return;
  SelectColors(Colors().PagedBody);
  GotoXY(x, Byte(y + height - 1));
  WriteRepeated(kPagedBackChar, 1);
  GotoXY(Byte(x + width), Byte(y + height - 1));
  WriteRepeated(kPagedForwardChar, 1);
  DrawPagedList(CurrentTables().paged_lists.count);
}

bool WritePagedLine(std::uint8_t number, std::int32_t line, const PString& text) {
  const PagedListRecord& list = PagedList(number);
  platform::CheckRange(line, 1, list.line_count);
  if (text.size() > std::min<std::size_t>(kPagedLineLength, list.width + 1u)) platform::RunError(201);
  return WriteSwapRecord(PagedListSwapPage(number), line, text);
}

std::int32_t PagedListSwapPage(std::uint8_t number) {
  PagedList(number);
  return kPagesPerLayer * (Registry().CurrentLayer - 1) + (number - 1);
}

// A record given fewer than two rows (only by a program writing it) has no
// text row and is neither drawn nor clicked.
void DrawPagedList(std::uint8_t number) {
  if (!DisplaySwapReady()) return;
  PagedListRecord& list = PagedList(number);
  if (list.height < 2) return;
  MouseHide();
  DrawLines(number, list);
  CorrectSelectedRow(list);
  DrawSelectedLine(number, list);
  SetWholeScreenWindow();
  DrawPositionBar(list);
  MouseShow();
}

void ClickPagedList() {
  if (!DisplaySwapReady()) return;
  WaitForRelease();
  ReadPointer();
  const int c = Registry().PointerColumn;
  const int r = Registry().PointerRow;
  for (int n = 1; n <= CurrentTables().paged_lists.count; ++n) {
    PagedListRecord& list = PagedList(Byte(n));
    if (list.height < 2) continue;
    if (ClickTextRow(Byte(n), list, c, r)) return;
    if (ClickScrollRow(Byte(n), list, c, r)) return;
  }
}

void SetPagedListHint(std::uint8_t number, const PString& hint) { PagedList(number).hint = hint; }

}  // namespace tabulon
