# cmake -DPROGRAM=<executable> -DINCLUDE=<file.h2m> -DOUTPUT=<page.1> -P man_page.cmake
#
# Writes a program's manual page with help2man from the program's own --help
# and --version, plus the hand-written sections of its include file, and
# beside it the page gzip-compressed (<page.1>.gz), as installed.
#
# help2man reads the version from the first line of --version ("NAME
# VERSION"). When that line holds no version number (the programs print the
# lines of their information box: a title, then "Version N  (c) ..."), the
# version number and the copyright are taken from the lines that hold them.
foreach(variable PROGRAM INCLUDE OUTPUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "man_page.cmake needs -D${variable}=...")
  endif()
endforeach()

if(NOT HELP2MAN)
  find_program(HELP2MAN help2man REQUIRED)
endif()
find_program(GZIP gzip REQUIRED)

execute_process(COMMAND ${PROGRAM} --version OUTPUT_VARIABLE version_text RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --version failed (${status})")
endif()
get_filename_component(name ${PROGRAM} NAME)
string(REGEX MATCH "^[^\n]*" first_line "${version_text}")
if(first_line MATCHES "[0-9]+\\.[0-9]")
  set(version_string "${version_text}")
else()
  if(NOT version_text MATCHES "[Vv]ersion ([0-9][0-9.]*[0-9])")
    message(FATAL_ERROR "no version number in the output of ${PROGRAM} --version:\n${version_text}")
  endif()
  set(version_string "${name} ${CMAKE_MATCH_1}")
  if(version_text MATCHES "\\([cC]\\) *([^\n]*)")
    string(APPEND version_string "\n\nCopyright (C) ${CMAKE_MATCH_1}")
  endif()
endif()

execute_process(
  COMMAND ${HELP2MAN} --no-info --include=${INCLUDE} --version-string=${version_string}
          --output=${OUTPUT} ${PROGRAM}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man failed for ${PROGRAM} (${status})")
endif()
# -n: no name or time stamp in the compressed file, so the same page gives
# the same bytes.
execute_process(COMMAND ${GZIP} -9n -c ${OUTPUT} OUTPUT_FILE ${OUTPUT}.gz RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip failed for ${OUTPUT} (${status})")
endif()
