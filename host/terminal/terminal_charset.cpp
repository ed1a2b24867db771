#include "host/terminal/terminal_charset.h"

#include <langinfo.h>

#include <cctype>
#include <clocale>

#include "host/terminal/terminal_escapes.h"

namespace tabulon::host {
namespace {

constexpr const char* kTwoByteCharacter = "\xC3\xA9";  // U+00E9, e with acute: one cell in UTF-8, two in Latin-1
constexpr const char* kAskCursorPosition = "6n";      // DSR 6: answered "CSI row ; column R"
constexpr const char* kEraseLine = "2K";

// "UTF-8", "utf8", "UTF8" alike.
bool NamesUtf8(const char* codeset) {
  std::string letters;
  for (const char* c = codeset; c && *c; ++c)
    if (*c != '-' && *c != '_') letters += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
  return letters == "UTF8";
}

}  // namespace

bool LocaleIsUtf8() {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = current ? current : "C";
  const bool set = std::setlocale(LC_CTYPE, "") != nullptr;
  const bool utf8 = set && NamesUtf8(::nl_langinfo(CODESET));
  std::setlocale(LC_CTYPE, saved.c_str());
  return utf8;
}

std::string CharsetQuestion() {
  return std::string("\r") + kTwoByteCharacter + kCsi + kAskCursorPosition + "\r" + kCsi + kEraseLine;
}

TerminalCharset CharsetFromAnswer(int column) {
  return column == 2 ? TerminalCharset::kUtf8 : TerminalCharset::kAscii;
}

}  // namespace tabulon::host
