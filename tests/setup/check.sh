# Sourced by the set-up tests: fail records a failure with its message,
# scratch makes a temporary directory that goes at exit, finish ends the
# test with its status.
failed=0
fail() {
  echo "FAILED: $*"
  failed=1
}
scratch() {
  dir=$(mktemp -d "/tmp/tabulon-$1-XXXXXX")
  trap 'rm -rf "$dir"' EXIT
}
finish() {
  [ "$failed" -eq 0 ] && echo "$1: ok"
  exit "$failed"
}
