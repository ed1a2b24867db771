// The console's line output: text written at the hardware cursor in
// CurrentAttribute, the cursor following it, through the BIOS teletype into
// the colour text page (whatever segment the BIOS mode uses). Column 80 wraps
// to the next row, a line feed or wrap on row 25 scrolls the whole screen up
// (the new bottom row blank in CurrentAttribute), carriage return and
// backspace move the cursor, and the bell rings.
#include <string>

#include "console/text_screen.h"
#include "platform/memory.h"
#include "platform/video.h"

namespace tabulon {

void ConsoleWrite(std::string_view text) {
  platform::TeletypeStyle style;
  style.segment = platform::kColorTextSegment;
  style.keep_attribute = false;
  style.attribute = CurrentAttribute();
  platform::TeletypeWrite(text, style);
}

void ConsoleWrite(long number) { ConsoleWrite(std::to_string(number)); }

void ConsoleWriteLine(std::string_view text) {
  ConsoleWrite(text);
  ConsoleWrite("\r\n");
}

void ConsoleWriteLine(long number) {
  ConsoleWrite(number);
  ConsoleWrite("\r\n");
}

}  // namespace tabulon
