// Popup menus: a box of one-line items that opens next to the pointer,
// highlights the item under it and closes on a left click, leaving the
// chosen item in the layer's MenuChoice. The screen under the box is saved
// when it opens and restored when it closes. Slot 0 of each layer holds the
// clipboard menu of the input lines.
#pragma once

#include <cstdint>

#include "platform/pstring.h"

namespace tabulon {

struct PopupMenuState {
  PString Clipboard;  // shared by every input line of both layers
};

PopupMenuState& PopupMenus();
inline PString& Clipboard() { return PopupMenus().Clipboard; }

void CreatePopupMenu();
// Appends an item (cut to 80 characters); an empty text is a separator row.
void AddMenuItem(std::uint8_t menu, const PString& text);
// Clamps the box to the screen and draws it with its highlight.
void DrawPopupMenu(std::uint8_t menu);
// Opens the menu at the pointer and runs it until a left click.
void RunPopupMenu(std::uint8_t menu);
// Slot 0 of both layers: "Cut", "Copy", "Paste", "Delete"; empties the clipboard.
void CreateClipboardMenus();
// Runs the clipboard menu when the pointer is on an input line.
void OpenClipboardMenu();

}  // namespace tabulon
