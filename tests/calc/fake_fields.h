// Stand-ins for the calculator window's two labels: the display and indicator
// outputs write into a 40-cell and a 2-cell field as the labels do (the whole
// field blanked, then the text's first cells written) and count the writes.
// ClearFakeFields binds them as the engine's outputs.
#pragma once

#include <string>

#include "calc/display.h"

namespace tabulon {

struct FakeFields {
  std::string display = std::string(kDisplayWidth, ' ');
  std::string indicator = std::string(kIndicatorWidth, ' ');
  PString last_display_text;  // the whole text handed over, before the field cuts it
  int display_writes = 0;
  int indicator_writes = 0;
};

inline FakeFields g_fields;

inline void WriteField(std::string& field, const PString& text) {
  const std::string cut = std::string(text.View().substr(0, field.size()));
  field = cut + std::string(field.size() - cut.size(), ' ');
}

inline void FakeDisplayOutput(const PString& text) {
  WriteField(g_fields.display, text);
  g_fields.last_display_text = text;
  ++g_fields.display_writes;
}

inline void FakeIndicatorOutput(const PString& text) {
  WriteField(g_fields.indicator, text);
  ++g_fields.indicator_writes;
}

inline void ClearFakeFields() {
  g_fields = FakeFields{};
  BindFieldOutputs(FakeDisplayOutput, FakeIndicatorOutput);
}

// The display field without its leading blanks.
inline std::string ShownNumber() {
  const std::size_t first = g_fields.display.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : g_fields.display.substr(first);
}

}  // namespace tabulon
