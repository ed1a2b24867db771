# Unpacks the console font (FONT, gzip-compressed) and writes its bytes as a
# C++ initializer list to OUTPUT, for the page, which has no file system of
# the host's to read it from.
execute_process(COMMAND gzip -dc ${FONT} OUTPUT_FILE ${OUTPUT}.psf RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot unpack ${FONT} (Debian's package console-data has it)")
endif()
file(READ ${OUTPUT}.psf hex HEX)
file(REMOVE ${OUTPUT}.psf)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE ${OUTPUT} "// Unpacked from ${FONT} at build time.\n${bytes}\n")
