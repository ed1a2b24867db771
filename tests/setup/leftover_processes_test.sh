#!/bin/sh
# scripts/leftover-processes, as .ci/run calls it at its end: a process
# carrying the run's marker, and one without it started during the run in
# the run's tree, are reported and ended, and the status is 1; one started
# in the tree before the run, one of another run, and the caller with its
# ancestors are left alone (also when the caller is a subshell of the
# process it names), and with none left the status is 0 and nothing
# is printed.
set -u
leftover=$1
. "$(dirname "$0")/check.sh"
scratch leftover-processes
mkdir "$dir/tree"

ticks() { sed 's/^.*) //' "/proc/$1/stat" | cut -d' ' -f20; }
marker="test-$$"
# Another run's processes would be ended with the ones this test makes:
# the test's own environment must not hold the marker it looks for.
unset TABULON_CI_RUN

# Started "before the run": in the tree, no marker.
(cd "$dir/tree" && exec sleep 60) &
before=$!
sleep 0.05
started=$(ticks "$before")
env TABULON_CI_RUN="other-$marker" sleep 60 &
other=$!
# The run's own: marked, and unmarked in the tree. Start times are in
# clock ticks: wait one so these start after `started`.
sleep 0.1
env TABULON_CI_RUN="$marker" sleep 60 &
marked=$!
(cd "$dir/tree" && exec env -i /bin/sleep 60) &
in_tree=$!
sleep 0.1

status=0
out=$("$leftover" "$marker" "$dir/tree" "$started" $$) || status=$?
[ "$status" -eq 1 ] || fail "with processes left the status is $status, not 1"
for pid in $marked $in_tree; do
  echo "$out" | grep -q "^left running: $pid .*sleep 60" || fail "process $pid not reported: $out"
done
for pid in $before $other $$; do
  echo "$out" | grep -q "^left running: $pid " && fail "process $pid reported: $out"
done
for pid in $marked $in_tree; do
  if kill -0 "$pid" 2> /dev/null && [ "$(cut -d' ' -f3 "/proc/$pid/stat" 2> /dev/null)" != Z ]; then
    fail "process $pid still runs"
    kill "$pid"
  fi
done
kill -0 "$before" && kill -0 "$other" || fail "a process that was not the run's was ended"
kill "$before" "$other"
wait 2> /dev/null

# Called from a subshell in the tree, as from .ci/run's own commands.
status=0
out=$(cd "$dir/tree" && "$leftover" "$marker" "$dir/tree" "$started" $$; exit $?) || status=$?
[ "$status" -eq 0 ] && [ -z "$out" ] || fail "with nothing left: status $status, output: $out"
finish "leftover processes"
