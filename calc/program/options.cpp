/*
 * Keeps the two options in one shared state and carries them between the check boxes and the
 * toolkit's colours, and builds and runs the program menu. SwitchOptionsOn belongs before
 * CreateOptionBoxes, which hands the current values to the boxes. From then on TakeOverOptions
 * compares boxes and state and acts on a difference only.
 */
#include "calc/program/options.h"

#include "calc/program/calculator.h"
#include "toolkit/toolkit.h"

namespace tabulon {
namespace {

OptionState option_state;

const ColorSet& VividSet() { return kColorSets[1]; }

void SetButtonColorsOf(const ColorSet& set) {
  SetButtonColors(set.button_hot.foreground, set.button_hot.background, set.button_normal.foreground,
                  set.button_normal.background);
}

void SetTipColorsOf(const ColorSet& set) { SetTipColors(set.tip.foreground, set.tip.background); }

}  // namespace

OptionState& Options() { return option_state; }

// Changes the values only; colours already given to the toolkit stay.
void ResetOptionState() { option_state = OptionState{}; }

// Applies no colours. TakeOverOptions sees no change while the boxes agree with these values, so
// the build has to call the two ApplyVivid functions itself.
void SwitchOptionsOn() {
  option_state.SensitiveButtons = 1;
  option_state.VividColors = 1;
}

void ApplyVividButtonColors() { SetButtonColorsOf(VividSet()); }

void ApplyVividTipColors() { SetTipColorsOf(VividSet()); }

// The order of the calls fixes the numbers RunProgramMenu tests: restart 1, shut 2, separator 3,
// information 4. A new item in between shifts those after it.
void CreateProgramMenu() {
  CreatePopupMenu();
  AddMenuItem(ProgramMenu, PString("Restart Program"));
  AddMenuItem(ProgramMenu, PString("Shut Program"));
  AddMenuItem(ProgramMenu, PString(""));
  AddMenuItem(ProgramMenu, PString("Display Program Information"));
}

void CreateProgramInformation() {
  CreateInfoBox();
  AddInfoLine(kProgramInfoBox, PString(kTitleLine));
  AddInfoLine(kProgramInfoBox, PString(kVersionLine));
}

void CreateOptionBoxes() {
  CreateCheckBox(3, 18, option_state.SensitiveButtons, PString("Enable sensitive button"));
  CreateCheckBox(3, 19, option_state.VividColors, PString("Use vivid colors"));
  SetCheckBoxHint(kSensitiveBox, PString("Highlight button whichever mouse point to"));
  SetCheckBoxHint(kVividBox, PString("Switch between vivid or default color scheme"));
}

void ApplyColorSet(std::uint8_t vivid) {
  // Folds every non-zero value to 1, so a state such as 255 cannot index past the two sets.
  const ColorSet& set = kColorSets[vivid != 0 ? 1 : 0];
  SetButtonColorsOf(set);
  SetTipColorsOf(set);
}

// Nothing is redrawn here: the toolkit shows the new colours at its next
// drawing of the keypad or of a tip.
void TakeOverOptions() {
  const std::uint8_t sensitive = CheckState(kSensitiveBox);
  if (sensitive != option_state.SensitiveButtons) option_state.SensitiveButtons = sensitive;
  const std::uint8_t vivid = CheckState(kVividBox);
  if (vivid != option_state.VividColors) {
    // Stored so that the next pass finds no difference and does not set the colours again.
    option_state.VividColors = vivid;
    ApplyColorSet(vivid);
  }
}

MenuOutcome RunProgramMenu() {
  RunPopupMenu(ProgramMenu);
  switch (MenuChoice(ProgramMenu)) {
    case kRestartItem:
      // After this the caller must rebuild before it uses a box or menu again; option_state keeps
      // its values.
      DisposeAllWidgets();
      DisposeWindows();
      return MenuOutcome::kRestart;
    case kShutItem: return MenuOutcome::kShut;
    case kInformationItem: ShowInfoBox(kProgramInfoBox); return MenuOutcome::kContinue;
    default: return MenuOutcome::kContinue;  // outside the items, or the separator
  }
}

}  // namespace tabulon
