/*
 * Keeps boxes of text lines as records and shows one modally: the screen is saved, the box drawn,
 * and the mouse polled until a full click restores it.
 */
#include "toolkit/info_box.h"

#include "console/mouse.h"
#include "console/text_screen.h"
#include "toolkit/colors.h"
#include "toolkit/overlay.h"
#include "toolkit/registry.h"

namespace tabulon {

void CreateInfoBox() { AddRecord(CurrentTables().info_boxes); }

void AddInfoLine(std::uint8_t number, const PString& text) {
  InfoBoxRecord& box = InfoBox(number);
  AddTextLine(box.width, box.line_count, box.lines, kInfoLineSlots, text);
}

void DrawInfoBox(std::uint8_t number) {
  InfoBoxRecord& box = InfoBox(number);
  SelectColors(Colors().InfoBody);
  DrawTextBox(box.x, box.y, box.width, box.line_count, box.lines, kInfoLineSlots);
  SetWholeScreenWindow();
}

void ShowInfoBox(std::uint8_t number) {
  InfoBoxRecord& box = InfoBox(number);
  // Overwrites the record's position at each showing; DrawInfoBox then clamps it in place.
  OpenOverlayAtPointer(box.x, box.y);
  DrawInfoBox(number);
  MouseShow();
  // A button still held from the action that opened the box does not close it.
  WaitForRelease();
  while (MouseButtons() == 0) {
  }
  // The box stays up until the closing button is released.
  WaitForRelease();
  CloseOverlay();
}

}  // namespace tabulon
