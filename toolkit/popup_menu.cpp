/*
 * Runs a menu as a blocking loop: the overlay is opened, the box drawn, the pointer polled until a
 * left press, and the overlay closed. The record's highlight field links these steps: the hit test
 * sets it, drawing shows it, and both drawing and the final click copy it to MenuChoice, where 0
 * means no item. The clipboard menus are built straight into slot 0 of both layers, while running
 * and drawing reach a menu through the current layer.
 */
#include "toolkit/popup_menu.h"

#include "console/mouse.h"
#include "console/text_screen.h"
#include "toolkit/colors.h"
#include "toolkit/overlay.h"
#include "toolkit/registry.h"

namespace tabulon {
namespace {

PopupMenuState popup_state;

constexpr std::uint8_t kClipboardMenu = 0;

// Paints over the item's row, in positions relative to the window DrawTextBox leaves set. The bar
// spans width + 3 cells, the same columns HighlightAt accepts: for width 6, "Cut" takes 1 + 3 + 5
// = 9.
void DrawHighlight(PopupMenuRecord& menu) {
  const Text80& item = MenuItem(menu, menu.highlight);
  SelectColors(Colors().MenuSelected);
  GotoXY(1, Byte(menu.highlight));
  WriteBlanks(1);
  WriteText(item);
  WriteBlanks(menu.width - static_cast<int>(item.size()) + 2);
}

// The highlight for the pointer at (c, r): the item row under it inside the
// box's inner columns; 0 elsewhere and on separators.
int HighlightAt(PopupMenuRecord& menu, int c, int r) {
  const int n = menu.item_count;
  if (r < menu.y + 1 || r > menu.y + n || c < menu.x + 1 || c > menu.x + menu.width + 3) return 0;
  const int h = r - menu.y;
  if (h >= 1 && h <= n && MenuItem(menu, h).empty()) return 0;
  return h;
}

// Polls until a left press alone; redraws only when the highlight changes.
void TrackPointer(std::uint8_t number, PopupMenuRecord& menu) {
  bool position_known = false;
  int last_column = 0, last_row = 0;
  for (;;) {
    ReadPointer();
    const int c = Registry().PointerColumn, r = Registry().PointerRow;
    // The first pass has no earlier position and so tests the pointer at once, replacing a
    // highlight left from the menu's previous run.
    if (!position_known || c != last_column || r != last_row) {
      position_known = true;
      last_column = c;
      last_row = r;
      const int h = HighlightAt(menu, c, r);
      if (h != menu.highlight) {
        MouseHide();
        menu.highlight = static_cast<std::uint16_t>(h);
        DrawPopupMenu(number);
        MouseShow();
      }
    }
    if (MouseButtons() == 1) {
      WaitForRelease();
      // The choice is the highlight at the press: moving before the release does not change it,
      // and a press beside the items gives 0.
      MenuChoice(number) = Byte(menu.highlight);
      return;
    }
  }
}

}  // namespace

PopupMenuState& PopupMenus() { return popup_state; }

void CreatePopupMenu() { AddRecord(CurrentTables().popup_menus); }

void AddMenuItem(std::uint8_t number, const PString& text) {
  PopupMenuRecord& menu = PopupMenu(number);
  AddTextLine(menu.width, menu.item_count, menu.items, kMenuItemSlots, text);
}

void DrawPopupMenu(std::uint8_t number) {
  PopupMenuRecord& menu = PopupMenu(number);
  SelectColors(Colors().MenuBody);
  DrawTextBox(menu.x, menu.y, menu.width, menu.item_count, menu.items, kMenuItemSlots);
  if (menu.highlight != 0) DrawHighlight(menu);
  SetWholeScreenWindow();
  MenuChoice(number) = Byte(menu.highlight);
}

void RunPopupMenu(std::uint8_t number) {
  PopupMenuRecord& menu = PopupMenu(number);
  OpenOverlayAtPointer(menu.x, menu.y);
  // Drawn before tracking, because drawing may clamp the box and the hit test reads the menu's x
  // and y.
  DrawPopupMenu(number);
  MouseShow();
  TrackPointer(number, menu);
  CloseOverlay();
}

void CreateClipboardMenus() {
  static constexpr const char* kItems[] = {"Cut", "Copy", "Paste", "Delete"};
  for (Layer& layer : Registry().layers) {
    PopupMenuRecord*& slot = layer.popup_menus.slots[kClipboardMenu];
    // Frees the earlier record, so a repeated call leaks nothing; the table's count stays
    // unchanged because slot 0 is not counted.
    platform::HeapDelete(slot);
    slot = platform::HeapNew<PopupMenuRecord>();
    // The length of "Delete", set here because these items bypass AddMenuItem.
    slot->width = 6;
    for (const char* item : kItems) {
      MenuItem(*slot, slot->item_count + 1).Assign(item);
      ++slot->item_count;
    }
  }
  popup_state.Clipboard.Assign("");
}

void OpenClipboardMenu() {
  ReadPointer();
  // Cleared first, so that a press beside every line never repeats the
  // previous choice without a menu shown.
  MenuChoice(kClipboardMenu) = 0;
  const int c = Registry().PointerColumn, r = Registry().PointerRow;
  for (int n = 1; n <= CurrentTables().input_lines.count; ++n) {
    const LabelRecord& line = InputLine(n);
    if (line.y == r && line.x <= c && c <= line.x + line.width - 1) {
      PopupMenu(kClipboardMenu).highlight = 0;
      RunPopupMenu(kClipboardMenu);
      return;
    }
  }
}

}  // namespace tabulon
