#!/bin/sh
# Runs every fuzz target of a libFuzzer build for a bounded time on a copy
# of its committed seed corpus (the seeds stay as committed), a few at a
# time; an input that runs over 10 s counts as a hang.
# Prints each target's executions and fails when any target found a crash;
# a crashing input is kept as <work>/<name>-crash-*.
#   scripts/ci-fuzz.sh BUILD_DIR SECONDS_PER_TARGET PARALLEL
set -u
build=$1
seconds=$2
parallel=${3:-2}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d /tmp/tabulon-fuzz-XXXXXX)

run_one() {
  name=$1
  mkdir -p "$work/$name"
  cp "$root/tests/fuzz/corpus/$name/"* "$work/$name/" 2>/dev/null
  # Sessions need longer inputs than libFuzzer's default start.
  case $name in *_session) max_len="-max_len=1200 -len_control=0" ;; *) max_len="" ;; esac
  "$build/fuzz/${name}_fuzzer" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 -rss_limit_mb=4096 \
    -artifact_prefix="$work/$name-" $max_len "$work/$name" > "$work/$name.log" 2>&1
  status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$name.log")
  if [ "$status" -eq 0 ]; then
    echo "fuzz $name: ${runs:-0} executions in ${seconds} s, no failure"
  else
    echo "fuzz $name: FAILED (status $status) after ${runs:-?} executions; log and input in $work"
    grep -E "fuzz check failed|ERROR|SUMMARY" "$work/$name.log" | head -5
  fi
  return "$status"
}

names=$(cd "$root/tests/fuzz" && ls ./*_fuzzer.cpp | sed 's|^\./||; s|_fuzzer\.cpp$||')
failed=0
set -- $names
while [ $# -gt 0 ]; do
  pids=""
  i=0
  while [ $# -gt 0 ] && [ $i -lt "$parallel" ]; do
    run_one "$1" > "$work/$1.summary" &
    pids="$pids $!:$1"
    shift
    i=$((i + 1))
  done
  for entry in $pids; do
    pid=${entry%%:*}
    name=${entry#*:}
    wait "$pid" || failed=1
    cat "$work/$name.summary"
  done
done
if [ "$failed" -eq 0 ]; then rm -rf "$work"; fi
exit "$failed"
