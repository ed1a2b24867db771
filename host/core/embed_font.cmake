# Unpacks the console font (FONT, gzip-compressed) and writes its bytes as a
# C++ source, OUTPUT, for the page, which has no file system of the host's to
# read it from (host/web/page_font.cpp declares what it defines).
execute_process(COMMAND gzip -dc ${FONT} OUTPUT_FILE ${OUTPUT}.psf RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot unpack ${FONT} (Debian's package console-data has it)")
endif()
file(READ ${OUTPUT}.psf hex HEX)
file(REMOVE ${OUTPUT}.psf)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE ${OUTPUT} "// Unpacked from ${FONT} at build time.
#include <cstddef>
#include <cstdint>

namespace tabulon::host {
extern const std::uint8_t kConsoleFontBytes[] = {
${bytes}
};
extern const std::size_t kConsoleFontSize = sizeof kConsoleFontBytes;
}  // namespace tabulon::host
")
