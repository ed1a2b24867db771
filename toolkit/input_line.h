// Input lines: one-row fields of editable text. A left click on a line
// starts editing it with the hardware cursor shown: keys edit the text, left
// presses inside the field move the cursor, a right press opens the
// clipboard menu (cut, copy, paste, delete), and Enter or a left press
// outside the line ends the editing. The text is never longer than the
// field. Records (LabelRecord) live in the registry's input-line table; the
// one Clipboard is shared by every line of both layers.
#pragma once

#include <cstdint>

#include "platform/pstring.h"

namespace tabulon {

// BIOS scan codes the editor acts on, for keys whose character code is
// outside 32 to 127.
enum InputLineScan : std::uint8_t {
  kScanBackspace = 14,
  kScanEnter = 28,
  kScanHome = 71,
  kScanLeft = 75,
  kScanRight = 77,
  kScanEnd = 79,
  kScanDelete = 83,
};

// Clipboard menu choices, as MenuChoice of slot 0 holds them.
enum ClipboardChoice : std::uint8_t { kChoiceNone, kChoiceCut, kChoiceCopy, kChoicePaste, kChoiceDelete };

// The next input line at (x, y), `width` cells (the longest text it takes),
// holding `text`; drawn at once. RunError(201) for a width above 80 or a
// text longer than the width.
void CreateInputLine(std::uint8_t x, std::uint8_t y, std::uint8_t width, const PString& text);
// Blanks the field, then writes the text.
void DrawInputLine(std::uint8_t line);
// The input-line step of a click, run first and again last among the
// handlers: edits the line under the released pointer until the editing ends.
void EditInputLine();
void SetInputLineHint(std::uint8_t line, const PString& hint);

}  // namespace tabulon
