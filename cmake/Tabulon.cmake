include(GoogleTest)

# tabulon_export_headers(<target> <folder>): the target's users see the
# headers of <folder> (relative to the source root, not its subfolders) and
# nothing else of the tree. Each target's include root is a directory of the
# build tree that holds one link per header at <folder>/<name>.h, so that
# "console/mouse.h" is found by the console's users while "toolkit/window.h"
# is found only by what links the toolkit.
function(tabulon_export_headers target folder)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.h)
  string(REPLACE "/" "_" key ${folder})
  set(root ${CMAKE_BINARY_DIR}/include/${key})
  file(MAKE_DIRECTORY ${root}/${folder})
  foreach(header ${headers})
    get_filename_component(name ${header} NAME)
    if(NOT IS_SYMLINK ${root}/${folder}/${name})
      file(CREATE_LINK ${header} ${root}/${folder}/${name} SYMBOLIC)
    endif()
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  elseif(type STREQUAL "EXECUTABLE")
    target_include_directories(${target} PRIVATE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# tabulon_test_headers(<dir>): the headers of tests/<dir> as a target of
# their own, tabulon_tests_<dir>, for that folder's tests and for the few
# other test folders that share its fixtures.
function(tabulon_test_headers dir)
  if(NOT TARGET tabulon_tests_${dir})
    add_library(tabulon_tests_${dir} INTERFACE)
    tabulon_export_headers(tabulon_tests_${dir} tests/${dir})
  endif()
endfunction()

# tabulon_add_tests(<dir> <libraries>...): every tests/<dir>/*_test.cpp becomes
# its own test executable, so that one broken test file never stops the others
# from building.
function(tabulon_add_tests dir)
  tabulon_test_headers(${dir})
  tabulon_test_headers(support)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(source ${sources})
    get_filename_component(name ${source} NAME_WE)
    set(target ${dir}_${name})
    add_executable(${target} ${source})
    target_link_libraries(${target} PRIVATE ${ARGN} tabulon_tests_${dir} tabulon_tests_support
                                            GTest::gtest GTest::gmock GTest::gtest_main)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      # One value a property: the discovered tests' properties are a flat
      # list, so a second "A=B" in ENVIRONMENT would be read as a property name.
      # A test that waits for input it never gets fails after two minutes
      # instead of holding up the whole run.
      PROPERTIES TIMEOUT 120
                 ENVIRONMENT "TABULON_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
                 ENVIRONMENT_MODIFICATION "TABULON_BINARY_DIR=set:${CMAKE_BINARY_DIR}")
  endforeach()
endfunction()

# tabulon_add_library(<target> [NATIVE_ONLY <file>...] [PAGE_ONLY <file>...]):
# a subsystem library from every .cpp of its folder (not its subfolders),
# exporting that folder's headers; the NATIVE_ONLY sources are left out of
# the browser page's build (emcmake), the PAGE_ONLY ones out of every other.
function(tabulon_add_library target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "NATIVE_ONLY;PAGE_ONLY")
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(EMSCRIPTEN)
    set(left_out ${arg_NATIVE_ONLY})
  else()
    set(left_out ${arg_PAGE_ONLY})
  endif()
  list(TRANSFORM left_out PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  if(left_out)
    list(REMOVE_ITEM sources ${left_out})
  endif()
  add_library(${target} STATIC ${sources})
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  tabulon_export_headers(${target} ${folder})
endfunction()
