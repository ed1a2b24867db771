#include "toolkit/hover_tips.h"

#include <algorithm>

#include "console/mouse.h"
#include "console/text_screen.h"
#include "platform/memory.h"
#include "toolkit/colors.h"
#include "toolkit/overlay.h"

namespace tabulon {
namespace {

// Where the pointer counts as resting on a widget (x, y, w, h from its record).
enum class HoverArea : std::uint8_t {
  kRow,           // r = y, x <= c < x + w
  kBlock,         // y <= r < y + h, x <= c < x + w
  kRowThrough,    // r = y, x <= c <= x + w (the widget spans x to x + w)
  kBlockThrough,  // y <= r <= y + h - 1, x <= c <= x + w
};

struct KindRule {
  WidgetKind kind;
  HoverArea area;
};

// The sweep's order and each kind's rectangle rule.
constexpr KindRule kSweep[] = {
    // kind                     area
    {WidgetKind::kRadioButton, HoverArea::kRow},           // 1
    {WidgetKind::kCheckBox, HoverArea::kRow},              // 2
    {WidgetKind::kLabel, HoverArea::kRow},                 // 3
    {WidgetKind::kInputLine, HoverArea::kRow},             // 4
    {WidgetKind::kPushButton, HoverArea::kBlock},          // 5
    {WidgetKind::kListBox, HoverArea::kBlockThrough},      // 6
    {WidgetKind::kGauge, HoverArea::kRow},                 // 7
    {WidgetKind::kWindow, HoverArea::kRowThrough},         // 8
    {WidgetKind::kPagedList, HoverArea::kBlockThrough},    // 9
};
static_assert(sizeof(kSweep) / sizeof(kSweep[0]) == kHintedKinds, "nine hinted kinds");

// What the sweep reads of a widget of any kind.
struct HoverView {
  int x = 0, y = 0, width = 0, height = 0;
  const Text80* hint = nullptr;
};

template <class Record>
HoverView ViewOf(const Record& record, int height) {
  return HoverView{record.x, record.y, record.width, height, &record.hint};
}

HoverView ViewOf(WidgetKind kind, int n) {
  switch (kind) {
    case WidgetKind::kRadioButton: return ViewOf(RadioButton(n), 1);
    case WidgetKind::kCheckBox: return ViewOf(CheckBox(n), 1);
    case WidgetKind::kLabel: return ViewOf(Label(n), 1);
    case WidgetKind::kInputLine: return ViewOf(InputLine(n), 1);
    case WidgetKind::kPushButton: return ViewOf(PushButton(n), PushButton(n).height);
    case WidgetKind::kListBox: return ViewOf(ListBox(n), ListBox(n).height);
    case WidgetKind::kGauge: return ViewOf(Gauge(n), 1);
    case WidgetKind::kWindow: return ViewOf(Window(n), 1);
    case WidgetKind::kPagedList: return ViewOf(PagedList(n), PagedList(n).height);
  }
  return HoverView{};
}

HoverArea AreaOf(WidgetKind kind) {
  for (const KindRule& rule : kSweep) {
    if (rule.kind == kind) return rule.area;
  }
  return HoverArea::kRow;
}

bool Contains(HoverArea area, const HoverView& v, int c, int r) {
  switch (area) {
    case HoverArea::kRow: return r == v.y && v.x <= c && c < v.x + v.width;
    case HoverArea::kBlock: return v.y <= r && r < v.y + v.height && v.x <= c && c < v.x + v.width;
    case HoverArea::kRowThrough: return r == v.y && v.x <= c && c <= v.x + v.width;
    case HoverArea::kBlockThrough:
      return v.y <= r && r <= v.y + v.height - 1 && v.x <= c && c <= v.x + v.width;
  }
  return false;
}

bool PointerOn(HoverArea area, const HoverView& view) {
  return Contains(area, view, Registry().PointerColumn, Registry().PointerRow);
}

// Shows the tip and holds it while the pointer stays on the widget and the
// left button alone is not pressed; other buttons do not end it.
void HoldTip(WidgetKind kind, int n, HoverArea area) {
  DrawHoverTip(kind, Byte(n));
  for (;;) {
    ReadPointerRowFirst();
    if (!PointerOn(area, ViewOf(kind, n))) break;
    if (MouseButtons() == 1) break;
  }
  RemoveHoverTip();
}

}  // namespace

void WatchHoverTips() {
  for (const KindRule& rule : kSweep) WatchKindTips(rule.kind);
}

// Between widgets the position is not read again: after a tip, the position
// its loop read last is tested against the following widgets.
void WatchKindTips(WidgetKind kind) {
  const HoverArea area = AreaOf(kind);
  ReadPointer();
  for (int n = 1; n <= KindCount(kind); ++n) {
    const HoverView view = ViewOf(kind, n);
    if (PointerOn(area, view) && !view.hint->empty()) HoldTip(kind, n, area);
  }
}

void DrawHoverTip(WidgetKind kind, std::uint8_t number) {
  const Text80& hint = *ViewOf(kind, number).hint;
  const int length = static_cast<int>(hint.size());
  std::uint8_t column = 0, top = 0;
  OpenOverlayAtPointer(column, top);
  int row = top;
  int first = column;
  SelectColors(Colors().TipText);
  // A hint of 76 characters or more starts at column 1; the text screen cuts the rest.
  if (first + length + 4 > platform::kScreenColumns) first = std::max(1, platform::kScreenColumns - 4 - length);
  if (row > platform::kScreenRows) row = platform::kScreenRows;
  SetWindowBounds(Bound(first), Bound(row), Bound(first + length + 4), Bound(row));
  ClearWindow();
  SetWindowBounds(Bound(first + 1), Bound(row), Bound(first + length + 4), Bound(row));
  GotoXY(2, 1);
  WriteText(hint);
  SetWholeScreenWindow();
  MouseShow();
}

void RemoveHoverTip() { CloseOverlay(); }

}  // namespace tabulon
