#!/bin/sh
# scripts/quiet-build on a small project of its own: a build that succeeds
# leaves none of its output on the terminal (only in the log), a failing one
# shows its whole output and fails.
set -u
quiet_build=$1
. "$(dirname "$0")/check.sh"
scratch quiet-build

cat > "$dir/CMakeLists.txt" <<'PROJECT'
cmake_minimum_required(VERSION 3.22)
project(quiet NONE)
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

finish "quiet-build"
