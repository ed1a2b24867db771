/*
 * Builds a single window of sample widgets from position tables, then polls the mouse until the
 * user quits or the host ends the program. Widgets are addressed by their number within their
 * kind, which follows creation order, so the order of the tables and of the create calls must
 * agree with the constants in the header. A left click goes to the toolkit, after which the
 * current result values are compared with those in gallery_state.seen and a change is shown in the
 * result label. A right click runs the program menu, whose answer can end the loop.
 */
#include "gallery/gallery.h"

#include <cstdio>
#include <string>

#include "console/mouse.h"
#include "console/text_screen.h"
#include "console/video_setup.h"
#include "platform/input.h"
#include "platform/runtime.h"
#include "swapstore/swap_store.h"
#include "toolkit/toolkit.h"

namespace tabulon {
namespace {

GalleryState gallery_state;

struct Placed {
  std::uint8_t x, y;
  const char* text;
  const char* hint;
};

//  x   y  caption  hint
static constexpr Placed kButtons[] = {
    {3, 5, "One", "A push button: the result line names it"},     // 1
    {12, 5, "Two", "Another push button"},                        // 2
    {21, 5, "Three", "A third push button"},                      // 3
};
static constexpr Placed kChecks[] = {
    {3, 9, "Bold", "A check box: click to mark or clear it"},     // 1
    {3, 10, "Italic", "Another check box"},                       // 2
};
// SeenValues sizes its arrays with the same constants, so a record added here needs the constant
// raised too; the input and gauge tables are tied in the same way.
static_assert(sizeof(kChecks) / sizeof(kChecks[0]) == kCheckBoxes, "one record a check box");
static constexpr Placed kRadios[] = {
    {3, 12, "Small", "Radio buttons: one of the three is selected"},  // 1
    {3, 13, "Medium", "Radio buttons: one of the three is selected"}, // 2
    {3, 14, "Large", "Radio buttons: one of the three is selected"},  // 3
};

struct InputPlace {
  std::uint8_t y, width;
  const char* caption;
  const char* text;
};
inline constexpr std::uint8_t kInputColumn = 10;
//  y  width  caption  first text
static constexpr InputPlace kInputs[] = {
    {16, 24, "Name", "Ada"},          // 1
    {17, 24, "City", ""},             // 2
    {18, 38, "Note", "Edit me"},      // 3
};
static_assert(sizeof(kInputs) / sizeof(kInputs[0]) == kInputLines, "one record an input line");
inline constexpr const char* kInputHint = "Click to edit; right click while editing: cut, copy, paste";

static constexpr const char* kFruits[] = {"Apple", "Banana", "Cherry", "Date", "Elderberry"};

struct GaugePlace {
  std::uint8_t y, maximum, value;
  const char* caption;
};
inline constexpr std::uint8_t kGaugeColumn = 10;
inline constexpr std::uint8_t kGaugeWidth = 20;
//  y  max  value  caption
static constexpr GaugePlace kGaugePlaces[] = {
    {20, 10, 5, "Volume"},  // 1
    {22, 4, 1, "Speed"},    // 2
};
static_assert(sizeof(kGaugePlaces) / sizeof(kGaugePlaces[0]) == kGauges, "one record a gauge");

// The result label must stay the second one created, since kResultLabel is 2; new labels belong
// after it.
void CreateLabels() {
  SetLabelColors(0, 7);
  CreateLabel(3, 3, PString("Last:"));
  // Forty blanks from column 9 span the columns up to 48, the room in which reports appear later.
  CreateLabel(9, 3, PString(std::string(kResultWidth, ' ')));
  // Labels and windows have no hint setter; their records' hints are the program's.
  Label(kResultLabel).hint = "The last result value that a click changed";
  CreateLabel(24, 8, PString("Fruit"));
  CreateLabel(3, 24, PString("Right click anywhere: information or quit"));
}

void CreateButtonsAndBoxes() {
  for (const Placed& b : kButtons) {
    // The count read right after creation is the number of the button just made, so the hint lands
    // on that button.
    CreatePushButton(b.x, b.y, 0, PString(b.text));
    // Push buttons have no hint setter either.
    PushButton(CurrentTables().push_buttons.count).hint = b.hint;
  }
  std::uint8_t n = 0;
  for (const Placed& c : kChecks) {
    CreateCheckBox(c.x, c.y, 0, PString(c.text));
    SetCheckBoxHint(++n, PString(c.hint));
  }
  n = 0;
  for (const Placed& r : kRadios) {
    // Here n still counts the buttons made before this one, so the 1 goes to the second record,
    // Medium; the increment in the next statement then yields the number of the new button.
    CreateRadioButton(r.x, r.y, n == 1 ? 1 : 0, PString(r.text));
    SetRadioButtonHint(++n, PString(r.hint));
  }
}

void CreateInputsAndList() {
  std::uint8_t n = 0;
  for (const InputPlace& i : kInputs) {
    CreateLabel(3, i.y, PString(i.caption));
    CreateInputLine(kInputColumn, i.y, i.width, PString(i.text));
    SetInputLineHint(++n, PString(kInputHint));
  }
  CreateListBox(24, 9, 14, 6);
  for (const char* fruit : kFruits) AddListItem(kFruitList, PString(fruit));
  SetListBoxHint(kFruitList, PString("A list box: click an item to select it"));
}

void CreateGauges() {
  std::uint8_t n = 0;
  for (const GaugePlace& g : kGaugePlaces) {
    CreateLabel(3, g.y, PString(g.caption));
    CreateGauge(kGaugeColumn, g.y, kGaugeWidth, g.maximum, g.value);
    SetGaugeHint(++n, PString("A gauge: the triangles step its value"));
  }
}

// The 256 characters, paged in from DISPLAY.SWP; absent without the file.
void CreateCodePageList() {
  gallery_state.has_paged_list = DisplaySwapReady();
  if (!gallery_state.has_paged_list) {
    CreateLabel(52, 3, PString("No DISPLAY.SWP:"));
    CreateLabel(52, 4, PString("the paged list is absent."));
    return;
  }
  CreateLabel(52, 2, PString("Code page 437"));
  CreatePagedList(52, 3, 26, 21, kCodePageLines);
  for (int code = 0; code < kCodePageLines; ++code) WritePagedLine(kCodePageList, code + 1, CodePageLine(code));
  DrawPagedList(kCodePageList);
  SetPagedListHint(kCodePageList, PString("A paged list: the triangles turn pages"));
}

// The order of the items fixes the numbers that RunProgramMenu compares: information is 1 and quit
// is 3, so the middle item cannot be dropped without changing kMenuQuit.
void CreateProgramMenu() {
  CreatePopupMenu();
  AddMenuItem(kProgramMenu, PString("Show Information"));
  AddMenuItem(kProgramMenu, PString(""));
  AddMenuItem(kProgramMenu, PString("Quit Gallery"));
  CreateInfoBox();
  AddInfoLine(1, PString(kGalleryTitle));
  AddInfoLine(1, PString("Every widget kind of the toolkit in one window."));
}

void BuildGallery() {
  CreateWindow(1, 1, 79, 24, 1, PString(kGalleryTitle));
  Window(1).hint = "Every widget kind of the toolkit; a right click opens the menu";
  CreateProgramMenu();
  CreateLabels();
  CreateButtonsAndBoxes();
  CreateInputsAndList();
  CreateGauges();
  CreateCodePageList();
  // Called for its side effect: it records the starting values, such as 5 for the first gauge, and
  // the returned report is dropped. Without it the first click would report values that no click
  // had changed.
  ReportChanges(gallery_state.seen);
  SetLabelText(kResultLabel, PString("nothing yet"));
  // The pointer appears only once everything is drawn.
  MouseShow();
}

// True when the menu asked to quit.
bool RunProgramMenu() {
  RunPopupMenu(kProgramMenu);
  if (MenuChoice(kProgramMenu) == kMenuInformation) ShowInfoBox(1);
  return MenuChoice(kProgramMenu) == kMenuQuit;
}

// The toolkit handles the click first, so the comparison sees its effect. A click that changes
// nothing leaves the previous report standing.
void HandleLeftClick() {
  DispatchClick();
  const PString report = ReportChanges(gallery_state.seen);
  if (!report.empty()) SetLabelText(kResultLabel, report);
}

// The tests are for exact values, so both buttons held together (3) match neither. The buttons are
// read again for the second test, after any left click has been handled.
void RunLoop() {
  for (;;) {
    WatchHoverTips();
    if (MouseButtons() == 1) HandleLeftClick();
    if (MouseButtons() == 2 && RunProgramMenu()) return;
  }
}

}  // namespace

GalleryState& Gallery() { return gallery_state; }

// The mask keeps the code within a byte, so 256 would read as 0. Code 65 gives " 65  41h  A"; the
// numeric part takes 10 characters, which fits the buffer with its terminator.
PString CodePageLine(int code) {
  char numbers[16];
  std::snprintf(numbers, sizeof numbers, "%3d  %02Xh  ", code & 0xFF, code & 0xFF);
  std::string line(numbers);
  // Appended to the string rather than formatted with the numbers, because character 0 would end a
  // C string.
  line += static_cast<char>(code & 0xFF);
  return PString(line);
}

void RunGallery() {
  StartProgram();
  // Starts from fresh values, so nothing seen in an earlier call carries over.
  gallery_state = GalleryState{};
  SetCtrlBreakCheck(false);
  StartToolkit();
  ConsoleWriteLine(kGalleryTitle);
  ConsoleWriteLine(kGalleryVersion);
  if (!MouseReset()) {
    // The message stays readable: no mode set, only the swap file removed.
    ConsoleWriteLine(kGalleryNoMouse);
    if (DisplaySwapReady()) CloseSwapStore();
    platform::Halt(0);
  }
  // Quitting from the menu and an end request raised during the build or the loop both continue
  // below, where the pointer is hidden before the toolkit ends.
  try {
    BuildGallery();
    RunLoop();
  } catch (const platform::EndRequest&) {
    // The host ends the program as after "Quit Gallery".
  }
  MouseHide();
  EndToolkit();
}

}  // namespace tabulon
