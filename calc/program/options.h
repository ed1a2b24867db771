// The calculator's two options, their colour sets and the program menu.
//
// "Enable sensitive button" (check box 1) turns the hover highlight of the
// keypad on; "Use vivid colors" (check box 2) chooses between the
// calculator's own colours for buttons and tips and the toolkit's defaults.
// The main loop takes the options over from the boxes on every pass; a
// changed colour set shows only when the toolkit next draws buttons or a tip.
// A right click opens `ProgramMenu` to restart, shut or show the program's
// information.
#pragma once

#include <cstdint>

#include "toolkit/colors.h"

namespace tabulon {

inline constexpr std::uint8_t kSensitiveBox = 1;
inline constexpr std::uint8_t kVividBox = 2;
inline constexpr std::uint8_t ProgramMenu = 1;     // popup menu 1 of layer 1
inline constexpr std::uint8_t kProgramInfoBox = 1;  // information box 1 of layer 1

// Items of ProgramMenu; item 3 is the separator row.
inline constexpr std::uint8_t kRestartItem = 1;
inline constexpr std::uint8_t kShutItem = 2;
inline constexpr std::uint8_t kInformationItem = 4;

// Arguments of SetButtonColors and SetTipColors for one look.
struct ColorSet {
  ColorPair button_hot;
  ColorPair button_normal;
  ColorPair tip;
};

inline constexpr ColorSet kColorSets[] = {
    // button_hot  button_normal  tip
    {{31, 0}, {23, 0}, {16, 10}},  // 0: the toolkit's defaults (8Fh, 87h, A0h)
    {{31, 2}, {7, 3}, {16, 6}},    // 1: vivid (AFh, 37h, E0h)
};
static_assert(sizeof(kColorSets) / sizeof(kColorSets[0]) == 2, "default and vivid");

struct OptionState {
  std::uint8_t SensitiveButtons = 0;  // 1: the hover highlight runs
  std::uint8_t VividColors = 0;       // 1: the vivid set is applied
};

OptionState& Options();
void ResetOptionState();  // both options 0, as at program start

// Build steps: both options on; the vivid button colours; the menu; the
// information box; the two check boxes with their hints; the vivid tip colours.
void SwitchOptionsOn();
void ApplyVividButtonColors();
void CreateProgramMenu();
void CreateProgramInformation();
void CreateOptionBoxes();
void ApplyVividTipColors();

// Loop step: copies a changed CheckState of each box into its option; a
// changed VividColors applies its colour set (any value but 0 is vivid).
void TakeOverOptions();
void ApplyColorSet(std::uint8_t vivid);

enum class MenuOutcome : std::uint8_t { kContinue, kRestart, kShut };
// Runs ProgramMenu at the pointer and acts on the item chosen. A restart
// has disposed of the layer's widgets and windows when it returns.
MenuOutcome RunProgramMenu();

}  // namespace tabulon
