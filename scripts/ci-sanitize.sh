#!/bin/sh
# The whole test suite, end-to-end runs of the executables included, built
# with AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer; then
# the window tests and the end request's threads once under ThreadSanitizer,
# in a build of their own (BUILD_DIR-tsan). Every report of every process
# (tests and the programs they start) goes to a file of its own; the run
# fails on a failed test and on any report at all, even one from a child
# process whose status a test does not look at.
#   scripts/ci-sanitize.sh BUILD_DIR JOBS
set -u
build=$(mkdir -p "$1" && cd "$1" && pwd)
jobs=${2:-2}
root=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTABULON_SANITIZE=ON -DTABULON_TESTS=ON -DTABULON_BENCH=OFF > /dev/null || exit 1
cmake --build "$build" -j "$jobs" || exit 1

reports="$build/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
export ASAN_OPTIONS="detect_leaks=1:log_path=$reports/asan:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$reports/ubsan"
export LSAN_OPTIONS="log_path=$reports/lsan"
# A test that fails is run once more: the window tests' X server can fail
# to start or to clean up when other X servers start beside it. Each retry
# is listed; a sanitizer report in any attempt still fails the run.
ctest --test-dir "$build" --output-on-failure -j "$jobs" --repeat until-pass:2 > "$build/sanitize-ctest.log" 2>&1
status=$?
grep -E "tests passed|tests failed" "$build/sanitize-ctest.log" | tail -n 1
if [ "$status" -eq 0 ]; then
  grep -E "\*\*\*Failed|\*\*\*Exception|\*\*\*Timeout" "$build/sanitize-ctest.log" | sed 's/^/passed when run again: /'
else
  grep -E "\*\*\*Failed|\*\*\*Exception|\*\*\*Timeout" "$build/sanitize-ctest.log"
fi

# The window host's threads (SDL's, the renderer's, a signal handler run in
# any of them) and the end request they share.
tsan="$build-tsan"
cmake -S "$root" -B "$tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTABULON_TSAN=ON -DTABULON_TESTS=ON -DTABULON_BENCH=OFF > /dev/null || exit 1
cmake --build "$tsan" -j "$jobs" --target tabulon tabulon-gallery host_window_xvfb_test \
  reliability_window_endings_test platform_mouse_input_test || exit 1
TSAN_OPTIONS="log_path=$reports/tsan:suppressions=$root/scripts/tsan.supp" \
  ctest --test-dir "$tsan" -R "Xvfb|WindowEndings|MouseInputTest" --output-on-failure -j "$jobs" \
  --repeat until-pass:2 > "$tsan/sanitize-ctest.log" 2>&1 || status=1
grep -E "tests passed|tests failed" "$tsan/sanitize-ctest.log" | tail -n 1 | sed 's/^/ThreadSanitizer: /'
grep -E "\*\*\*Failed|\*\*\*Exception|\*\*\*Timeout" "$tsan/sanitize-ctest.log"

count=$(find "$reports" -type f | wc -l)
if [ "$count" -ne 0 ]; then
  echo "sanitizer reports: $count"
  for report in "$reports"/*; do
    echo "== $report"
    head -n 40 "$report"
  done
  status=1
else
  echo "sanitizer reports: 0"
fi
exit "$status"
