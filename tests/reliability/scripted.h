// A fixed list of events as a session's feeder, and the calculator session
// that reaches every part of the program that allocates or blocks: keys,
// the program menu, the information box, a hover tip, a window drag and a
// restart.
#pragma once

#include <cstddef>
#include <vector>

#include "tests/reliability/session.h"

namespace tabulon::reliability {

inline std::vector<platform::InputEvent>& ScriptedEvents() {
  static std::vector<platform::InputEvent> events;
  return events;
}
inline std::size_t& ScriptedNext() {
  static std::size_t next = 0;
  return next;
}
inline bool ScriptedFeeder(platform::InputEvent& event) {
  if (ScriptedNext() >= ScriptedEvents().size()) return false;
  event = ScriptedEvents()[ScriptedNext()++];
  return true;
}
inline void UseScript(std::vector<platform::InputEvent> events) {
  ScriptedEvents() = std::move(events);
  ScriptedNext() = 0;
}

inline void AddClick(std::vector<platform::InputEvent>& events, int column, int row,
                     platform::MouseButton button = platform::MouseButton::kLeft) {
  events.push_back(MoveTo(column, row));
  events.push_back(Press(button));
  events.push_back(Release(button));
}

// Cells of the built calculator: keys at their caption row, the program
// menu opened at column 50, row 10 (items from row 12, column 52).
inline std::vector<platform::InputEvent> CalculatorTour() {
  using platform::MouseButton;
  std::vector<platform::InputEvent> e;
  AddClick(e, 19, 6);   // 7
  AddClick(e, 34, 6);   // divide
  AddClick(e, 19, 15);  // 0
  AddClick(e, 29, 15);  // = : division by zero, the error state
  AddClick(e, 4, 6);    // C
  AddClick(e, 24, 9);   // 5
  AddClick(e, 11, 6);   // M+
  e.push_back(MoveTo(4, 18));  // the sensitive box's tip, held
  e.push_back(MoveTo(30, 18));
  e.push_back(MoveTo(30, 23));  // off the tip's widget: the tip closes
  AddClick(e, 50, 10, MouseButton::kRight);
  AddClick(e, 55, 15);  // Display Program Information
  AddClick(e, 10, 23);  // closes the box
  e.push_back(MoveTo(20, 1));  // drag by the title row
  e.push_back(Press(MouseButton::kLeft));
  e.push_back(MoveTo(30, 4));
  e.push_back(Release(MouseButton::kLeft));
  AddClick(e, 50, 10, MouseButton::kRight);
  AddClick(e, 55, 12);  // Restart Program
  AddClick(e, 24, 12);  // 2
  AddClick(e, 39, 6);   // square root
  return e;
}

}  // namespace tabulon::reliability
