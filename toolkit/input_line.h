// Input lines: one-row fields of editable text with a cut/copy/paste/delete
// menu; records live in the registry's input-line table. The toolkit offers
// no operation that creates one.
//
// Not built yet: the draw operation and the handler are empty steps, so that
// the click dispatch and the hover sweep already have them in place.
#pragma once

#include <cstdint>

namespace tabulon {

void DrawInputLine(std::uint8_t line);
// The input-line step of a click, run first and again last among the handlers.
void EditInputLine();

}  // namespace tabulon
