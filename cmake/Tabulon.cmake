include(GoogleTest)

# tabulon_add_tests(<dir> <libraries>...): every tests/<dir>/*_test.cpp becomes
# its own test executable, so that one broken test file never stops the others
# from building.
function(tabulon_add_tests dir)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(source ${sources})
    get_filename_component(name ${source} NAME_WE)
    set(target ${dir}_${name})
    add_executable(${target} ${source})
    target_link_libraries(${target} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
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

# tabulon_add_library(<target>): a subsystem library from every .cpp of its
# folder (not its subfolders).
function(tabulon_add_library target)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  else()
    # A subsystem whose sources are not written yet: headers only.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR})
  endif()
endfunction()

# tabulon_link(<target> <libraries>...): links a subsystem library whether it
# is already compiled or still headers only.
function(tabulon_link target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_link_libraries(${target} INTERFACE ${ARGN})
  else()
    target_link_libraries(${target} PUBLIC ${ARGN})
  endif()
endfunction()
