// The calculator's number display (40 cells) and status indicator (2 cells).
//
// The engine hands every value it shows to ShowValue and every indicator
// state to ShowIndicator. The texts leave through the two outputs the user
// of this library binds with BindFieldOutputs (the calculator window writes
// into its two labels, a test records the texts), so the engine runs
// unchanged with or without a screen.
#pragma once

#include <cstddef>
#include <cstdint>

#include "real48/real48.h"
#include "platform/pstring.h"

namespace tabulon {

inline constexpr std::size_t kDisplayWidth = 40;  // cells of the number display
inline constexpr std::size_t kIndicatorWidth = 2;  // cells of the status indicator
inline constexpr int kDisplayDecimals = 10;

// Indicator states as ShowIndicator takes them.
inline constexpr std::uint8_t kIndicatorBlank = 0;
inline constexpr std::uint8_t kIndicatorMemory = 1;
inline constexpr std::uint8_t kIndicatorError = 2;

// Fixed-point text of v with up to ten decimals and no trailing zeros after
// the point (the point itself always stays), blank-padded on the left to 40
// characters. A longer text (only the largest negative values) is returned
// whole: 41 characters.
PString FormatDisplay(Real48 v);

// Where the texts go. Each output replaces its whole field with the text,
// keeping the field's first characters of a longer one. Until bound (or
// bound to nullptr) an output drops what it is handed.
using FieldOutput = void (*)(const PString& text);
void BindFieldOutputs(FieldOutput display, FieldOutput indicator);

// Hands FormatDisplay(v) to the display output.
void ShowValue(Real48 v);

// 0: "  ", 1: " M", 2: " E" to the indicator output; any other state writes nothing.
void ShowIndicator(std::uint8_t state);

}  // namespace tabulon
