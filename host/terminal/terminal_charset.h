// Whether the terminal decodes UTF-8, found without a person's help.
//
// A UTF-8 locale says so. Any other locale (C, unset, Latin-1) decides
// nothing: it is also what a container or an ssh session inside a UTF-8
// terminal has. Then the terminal itself is asked: the host writes one
// two-byte UTF-8 character at the start of a line and asks where the cursor
// is (CSI 6n). A terminal that decodes UTF-8 has drawn one character and
// answers column 2; one that takes each byte for a character answers 3; one
// that does not answer within kCharsetAnswerWaitMs is taken for one that does
// not decode UTF-8 either (its answer, should it come later, still counts).
// The answer is read by the input decoder (terminal_input.h), never as keys.
#pragma once

#include <cstdint>
#include <string>

#include "host/terminal/terminal_output.h"

namespace tabulon::host {

inline constexpr int kCharsetAnswerWaitMs = 150;

// The codeset of the environment's locale (LC_ALL, LC_CTYPE, LANG) is UTF-8.
// The process's own locale is left as it was.
bool LocaleIsUtf8();

// The question: the character at the start of the line, the cursor position
// query, and the line erased again.
std::string CharsetQuestion();

// The charset a cursor report's column (1-based) stands for.
TerminalCharset CharsetFromAnswer(int column);

}  // namespace tabulon::host
