#!/bin/sh
# Configuring without the test tools: by default the programs are
# configured alone (no tests, no benchmarks) and the configure says so in
# one line; with TABULON_TESTS=ON, as make test configures, it fails and
# names what is missing. GoogleTest and Google Benchmark are hidden from
# cmake as if not installed.
#   configure_test.sh CMAKE SOURCE_DIR
set -u
cmake=$1
source=$2
. "$(dirname "$0")/check.sh"
scratch configure

# configure NAME ARGUMENT...: the status; the output in $dir/NAME.log.
configure() {
  name=$1
  shift
  "$cmake" -S "$source" -B "$dir/$name" "$@" > "$dir/$name.log" 2>&1
}

if configure auto -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON; then
  grep -q "Tests and benchmarks left out: GoogleTest" "$dir/auto.log" || fail "no line says the tests are left out: $(cat "$dir/auto.log")"
  grep -q "add_test" "$dir/auto/CTestTestfile.cmake" 2> /dev/null && fail "tests configured without GoogleTest"
  [ ! -d "$dir/auto/bench" ] || fail "benchmarks configured without GoogleTest"
  grep -q "^tabulon:" "$dir/auto/Makefile" || fail "the tabulon target is missing"
else
  fail "the configure without GoogleTest failed: $(cat "$dir/auto.log")"
fi

while read -r hidden named; do
  if configure "on-$hidden" -DTABULON_TESTS=ON "-DCMAKE_DISABLE_FIND_PACKAGE_$hidden=ON"; then
    fail "TABULON_TESTS=ON configured without $hidden"
  fi
  grep -q "The tests need.*$named" "$dir/on-$hidden.log" || fail "TABULON_TESTS=ON without $hidden does not name it: $(cat "$dir/on-$hidden.log")"
done <<TABLE
GTest GoogleTest
benchmark Google Benchmark
TABLE
finish "configure without the test tools"
