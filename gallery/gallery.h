// The gallery program: one window in layer 1 holding a widget of every kind
// the toolkit has, and a label that reports the last result value a click
// changed. A right click anywhere opens the program menu (information, quit).
//
// Without DISPLAY.SWP (too little free space) the gallery runs all the same;
// its paged list is not created and a label says so.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/pstring.h"

namespace tabulon {

inline constexpr std::string_view kGalleryTitle = "Tabulon Gallery";
// The build defines the version line from the project's version (CMakeLists.txt).
inline constexpr std::string_view kGalleryVersion = TABULON_VERSION_LINE;
inline constexpr std::string_view kGalleryNoMouse = "This program requires a mouse.";

// Widgets of layer 1 by kind and number, in the order the build creates them.
inline constexpr std::uint8_t kResultLabel = 2;       // columns 9-48 of row 3
inline constexpr std::uint8_t kResultWidth = 40;
inline constexpr std::uint8_t kInputLines = 3;        // name, city, note
inline constexpr std::uint8_t kCheckBoxes = 2;
inline constexpr std::uint8_t kGauges = 2;
inline constexpr std::uint8_t kFruitList = 1;
inline constexpr std::uint8_t kCodePageList = 1;
inline constexpr std::int32_t kCodePageLines = 256;   // one line a character
inline constexpr std::uint8_t kProgramMenu = 1;
inline constexpr std::uint8_t kMenuQuit = 3;          // item 2 is a separator
inline constexpr std::uint8_t kMenuInformation = 1;

// The result values as the gallery last reported them.
struct SeenValues {
  std::uint8_t radio = 0;
  std::uint8_t checks[kCheckBoxes] = {};
  std::uint8_t gauges[kGauges] = {};
  std::uint8_t list = 0;
  std::uint16_t paged = 0;
  Text80 inputs[kInputLines];
};

struct GalleryState {
  bool has_paged_list = false;
  SeenValues seen;
};

GalleryState& Gallery();

// The line of the code-page list for character `code` (0-255): its decimal
// and hexadecimal code and the character itself.
PString CodePageLine(int code);

// The report of the last result value that changed since `seen`, or an
// empty text when none did; `seen` is brought up to date.
PString ReportChanges(SeenValues& seen);

// The program's entry, run by the run time: program start, toolkit start,
// the build, the loop until "Quit Gallery" or the host's end request, then
// the toolkit's end.
void RunGallery();

}  // namespace tabulon
