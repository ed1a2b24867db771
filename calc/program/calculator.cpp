#include "calc/program/calculator.h"

#include <string>

#include "calc/display.h"
#include "calc/engine.h"
#include "calc/program/options.h"
#include "console/mouse.h"
#include "console/text_screen.h"
#include "console/video_setup.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/runtime.h"
#include "swapstore/swap_store.h"
#include "toolkit/toolkit.h"

namespace tabulon {
namespace {

CalculatorState calculator_state;

constexpr std::uint8_t kVideoBios = 0x10;
constexpr std::uint16_t kScrollWholeScreen = 0x0600;  // AH = 06h scroll up, AL = 0 blank all
constexpr std::uint16_t kLowerRightCorner =  // DH row, DL column, 0-based
    platform::Word(platform::kScreenRows - 1, platform::kScreenColumns - 1);
constexpr std::uint16_t kSetCursor = 0x0200;          // AH = 02h, page in BH, DH row, DL column
constexpr std::uint8_t kLabelForeground = 16;  // black on bright white: F0h
constexpr std::uint8_t kLabelBackground = 7;

// The no-mouse end: the message stays on the screen as the toolkit left it
// (no mode set, so the three lines stay readable), but the swap file that
// the toolkit's start created is closed and deleted first.
[[noreturn]] void EndWithoutMouse() {
  ConsoleWriteLine(kNoMouseLine);
  if (DisplaySwapReady()) CloseSwapStore();
  platform::Halt(0);
}

// The whole screen blanked in CurrentAttribute, the hardware cursor home.
void ClearScreen() {
  platform::RegisterRecord regs;
  regs.AX = kScrollWholeScreen;
  regs.BX = platform::Word(CurrentAttribute(), 0);
  regs.CX = 0;
  regs.DX = kLowerRightCorner;
  CallInterrupt(kVideoBios, regs);
  regs = platform::RegisterRecord{};
  regs.AX = kSetCursor;
  CallInterrupt(kVideoBios, regs);
}

// CurrentAttribute := attribute, through the two setters (a foreground of
// 16 or more carries bit 7).
void SetCurrentAttribute(std::uint8_t attribute) {
  SetForeground(static_cast<std::uint8_t>((attribute & 0x0F) | ((attribute & 0x80) != 0 ? 16 : 0)));
  SetBackground(static_cast<std::uint8_t>((attribute >> 4) & 0x07));
}

// Only 0xFD and 0xFE change; the other characters keep their bitmaps.
void LoadCalculatorGlyphs() {
  LoadCharacterBitmaps(calculator_state.GlyphRegisters, kFirstCalculatorGlyph, CalculatorGlyphs, 2);
}

void CreateDisplayLabels() {
  SetLabelColors(kLabelForeground, kLabelBackground);
  CreateLabel(3, 3, PString("  "));
  CreateLabel(5, 3, PString(std::string(kDisplayWidth, ' ')));
}

// Buttons 1 to 28 in key-code order, so that button n is key n.
void CreateKeypad() {
  for (const KeyRecord& key : kKeys) CreatePushButton(key.column, key.row, 0, PString(key.label));
}

// The engine's two outputs: the labels of row 3. The label colours are set
// anew before every write.
void WriteDisplayLabel(const PString& text) {
  SetLabelColors(kLabelForeground, kLabelBackground);
  SetLabelText(kDisplayLabel, text);
}

void WriteIndicatorLabel(const PString& text) {
  SetLabelColors(kLabelForeground, kLabelBackground);
  SetLabelText(kIndicatorLabel, text);
}

// One pass's left click: the toolkit's handlers, then the key the push
// buttons left in ButtonChoice (a value that is no key code only converts
// and shows the open entry again).
void HandleLeftClick() {
  DispatchClick();
  PressKey(ButtonChoice());
  if (ButtonChoice() != kOffKey) ButtonChoice() = 0;
}

}  // namespace

CalculatorState& Calculator() { return calculator_state; }

void BuildCalculator() {
  ConsoleWriteLine(kTitleLine);
  ConsoleWriteLine(kVersionLine);
  if (!MouseReset()) EndWithoutMouse();
  ClearScreen();
  SwitchOptionsOn();
  LoadCalculatorGlyphs();
  HideCursor();
  CreateWindow(1, 1, 45, 20, 1, PString(kTitleLine));
  CreateProgramMenu();
  CreateProgramInformation();
  CreateDisplayLabels();
  ApplyVividButtonColors();
  CreateKeypad();
  CreateOptionBoxes();
  ApplyVividTipColors();
  ResetCalculator();
  MouseShow();
  ButtonChoice() = 0;
}

LoopOutcome RunMainLoop() {
  for (;;) {
    WatchHoverTips();
    if (Options().SensitiveButtons == 1) HighlightButtonUnderMouse();
    TakeOverOptions();
    if (MouseButtons() == 1) HandleLeftClick();
    if (MouseButtons() == 2) {
      const MenuOutcome outcome = RunProgramMenu();
      if (outcome == MenuOutcome::kRestart) return LoopOutcome::kRestart;
      if (outcome == MenuOutcome::kShut) return LoopOutcome::kEnd;
    }
    if (ButtonChoice() == kOffKey) return LoopOutcome::kEnd;
  }
}

void EndCalculator() {
  MouseHide();
  EndToolkit();
  platform::Halt(0);
}

void RunCalculator() {
  StartProgram();
  ResetCalculatorProgram();
  SetCtrlBreakCheck(false);
  StartToolkit();
  calculator_state.StartAttribute = CurrentAttribute();
  try {
    for (;;) {
      BuildCalculator();
      if (RunMainLoop() != LoopOutcome::kRestart) break;
      // A restart starts over from the state of the start, and so clears
      // the screen in the attribute of the first build, not in whatever
      // colour the last drawing (the menu's highlight) left current.
      SetCurrentAttribute(calculator_state.StartAttribute);
    }
  } catch (const platform::EndRequest&) {
    // The host ends the program as after the off key.
  }
  EndCalculator();
}

void BindDisplayLabels() { BindFieldOutputs(WriteDisplayLabel, WriteIndicatorLabel); }

void ResetCalculatorProgram() {
  calculator_state = CalculatorState{};
  ResetOptionState();
  ResetEngineState();
  BindDisplayLabels();
}

}  // namespace tabulon
