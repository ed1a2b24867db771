# The hardening a Debian package is built with, for every native build that
# is not instrumented (the sanitizer and fuzz builds bring run times of their
# own that these flags would get in the way of): fortified libc calls, stack
# protector and stack-clash protection, control-flow protection, read-only
# relocations bound at start-up, and position-independent executables.
#
# The flags come from dpkg-buildflags (all hardening features) where it is
# installed, less its optimisation, debugging and path-mapping flags, which
# the build type and the tree decide; every flag of the list below that it
# does not give (bookworm's dpkg gives neither stack-clash nor control-flow
# protection, and fortify level 2) is added by hand. Fortification works only
# on optimised code, so a Debug build goes without it.
include(CheckPIESupported)
include(CheckCXXCompilerFlag)

set(tabulon_compile_hardening)
set(tabulon_link_hardening)
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
mark_as_advanced(DPKG_BUILDFLAGS)
if(DPKG_BUILDFLAGS)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                            ${DPKG_BUILDFLAGS} --get ${kind}
                    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-(g|O.*|f.*-prefix-map=.*|D_FORTIFY_SOURCE=.*)$")
    if(kind STREQUAL "LDFLAGS")
      list(APPEND tabulon_link_hardening ${flags})
    else()
      list(APPEND tabulon_compile_hardening ${flags})
    endif()
  endforeach()
endif()

# Level 3 (GCC 12, clang 16 and later) also checks what the compiler can
# size only at run time; older compilers get level 2.
if((CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12)
   OR (CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 16))
  set(tabulon_fortify 3)
else()
  set(tabulon_fortify 2)
endif()
foreach(flag -fstack-protector-strong -fstack-clash-protection -fcf-protection)
  if(NOT flag IN_LIST tabulon_compile_hardening)
    string(MAKE_C_IDENTIFIER "TABULON_HAS${flag}" supported)
    check_cxx_compiler_flag(${flag} ${supported})
    if(${supported})
      list(APPEND tabulon_compile_hardening ${flag})
    endif()
  endif()
endforeach()
foreach(flag -Wl,-z,relro -Wl,-z,now)
  if(NOT flag IN_LIST tabulon_link_hardening)
    list(APPEND tabulon_link_hardening ${flag})
  endif()
endforeach()
list(REMOVE_DUPLICATES tabulon_compile_hardening)
list(REMOVE_DUPLICATES tabulon_link_hardening)

add_compile_options(${tabulon_compile_hardening}
                    "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=${tabulon_fortify}>")
add_link_options(${tabulon_link_hardening})
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
