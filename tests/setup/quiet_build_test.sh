#!/bin/sh
# scripts/quiet-build on a small project of its own: a build that succeeds
# leaves none of its output on the terminal (only in the log), a failing one
# shows its whole output and fails; cmake arguments configure the build
# folder again. scripts/quiet-ctest on the same project shows the summary
# and the failed test's output, not the passed tests' lines.
set -u
quiet_build=$1
quiet_ctest=$2
. "$(dirname "$0")/check.sh"
scratch quiet-build

cat > "$dir/CMakeLists.txt" <<'PROJECT'
cmake_minimum_required(VERSION 3.22)
project(quiet NONE)
set(FLAVOUR plain CACHE STRING "")
enable_testing()
add_test(NAME passes COMMAND ${CMAKE_COMMAND} -E echo "output of the passing test")
add_test(NAME fails COMMAND sh -c "echo output of the failing test; exit 1")
add_custom_target(chatty COMMAND ${CMAKE_COMMAND} -E echo "chatter of a build")
add_custom_target(broken COMMAND ${CMAKE_COMMAND} -E echo "first error line"
                         COMMAND ${CMAKE_COMMAND} -E echo "second error line" COMMAND ${CMAKE_COMMAND} -E false)
PROJECT
cd "$dir"

# Standard output stays the program's: a slow build's one line goes to
# standard error.
for round in configured up-to-date; do
  if out=$("$quiet_build" b chatty 2 2> err); then :; else fail "$round build of chatty failed: $(cat err)"; fi
  [ -z "$out" ] || fail "$round build wrote to standard output: $out"
  case $(cat err) in *chatter*|*Configuring*|*Built\ target*) fail "$round build left its output: $(cat err)" ;; esac
  grep -q "chatter of a build" b/build.log || fail "$round build: the log lacks the build's output"
done

if out=$("$quiet_build" b broken 2 2> err); then fail "a failing build succeeded"; fi
grep -q "first error line" err && grep -q "second error line" err || fail "the failing build's output is not shown: $(cat err)"
[ -z "$out" ] || fail "the failure went to standard output: $out"

"$quiet_build" b chatty 2 -DFLAVOUR=sour 2> err || fail "the build with a cmake argument failed: $(cat err)"
grep -qx "FLAVOUR:STRING=sour" b/CMakeCache.txt || fail "a cmake argument did not configure the build folder again"

status=0
out=$("$quiet_ctest" b 2 2> err) || status=$?
[ "$status" -ne 0 ] || fail "quiet-ctest passed a failing suite"
case $out in *"output of the failing test"*) ;; *) fail "the failing test's output is not shown: $out" ;; esac
case $out in *"tests passed, 1 tests failed out of 2"*) ;; *) fail "no summary: $out" ;; esac
case $out in *"output of the passing test"*|*"passes "*Passed*) fail "the passing test's lines are shown: $out" ;; esac
grep -q "Passed" b/ctest.log || fail "the log lacks the passing test's line"

finish "quiet-build"
