# Whether the tests (tests/, the fuzz targets' seed runs among them) and the
# benchmarks (bench/) are configured: TABULON_WITH_TESTS, TABULON_WITH_BENCH.
# They need GoogleTest with GoogleMock, libvterm and Google Benchmark, which
# only `scripts/install-deps test` installs. With TABULON_TESTS=AUTO a build
# without them configures the programs alone and says so in one line; with
# ON a missing one stops the configuration, naming it.
set(TABULON_WITH_TESTS OFF)
set(TABULON_WITH_BENCH OFF)
if(TABULON_TESTS STREQUAL "OFF")
  return()
endif()

find_package(GTest QUIET)
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(VTERM QUIET IMPORTED_TARGET vterm)
endif()
if(TABULON_BENCH)
  find_package(benchmark QUIET)
endif()

set(missing)
if(NOT TARGET GTest::gtest OR NOT TARGET GTest::gmock)
  list(APPEND missing "GoogleTest and GoogleMock (libgtest-dev, libgmock-dev)")
endif()
if(NOT VTERM_FOUND)
  list(APPEND missing "libvterm (libvterm-dev, pkg-config)")
endif()
set(missing_bench)
if(TABULON_BENCH AND NOT benchmark_FOUND)
  set(missing_bench "Google Benchmark (libbenchmark-dev)")
endif()

if(TABULON_TESTS STREQUAL "ON")
  if(missing OR missing_bench)
    list(APPEND missing ${missing_bench})
    list(JOIN missing ", " missing_text)
    message(FATAL_ERROR "The tests need ${missing_text}: scripts/install-deps test installs them.")
  endif()
elseif(missing)
  list(JOIN missing ", " missing_text)
  message(STATUS "Tests and benchmarks left out: ${missing_text} not installed (./test installs them)")
  return()
endif()

enable_testing()
set(TABULON_WITH_TESTS ON)
if(TABULON_BENCH AND benchmark_FOUND)
  set(TABULON_WITH_BENCH ON)
elseif(TABULON_BENCH)
  message(STATUS "Benchmarks left out: ${missing_bench} not installed (./test installs it)")
endif()
