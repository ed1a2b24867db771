#!/bin/sh
# scripts/install-deps against stand-ins for dpkg-query, apt-get, id and
# sudo on a PATH of their own: nothing is installed when nothing is
# missing; what is missing is installed by name in one apt-get call, through
# sudo when not root; without root and without sudo it says so and fails.
# The plain set is what building and running need; the test tools come only
# with the test set. apt's output is shown only when it fails.
set -u
install_deps=$1
. "$(dirname "$0")/check.sh"
scratch install-deps

bin=$dir/bin
mkdir "$bin"
for tool in grep env cat rm; do ln -s "$(command -v "$tool")" "$bin/$tool"; done
cat > "$bin/dpkg-query" <<'TOOL'
#!/bin/sh
# The last argument is the package; those named in MISSING are not installed.
for package; do :; done
case " $MISSING " in *" $package "*) exit 1 ;; esac
printf 'install ok installed'
TOOL
cat > "$bin/apt-get" <<'TOOL'
#!/bin/sh
echo "apt-get $* (DEBIAN_FRONTEND=${DEBIAN_FRONTEND:-})" >> "$CALLS"
echo "chatter of apt-get $1"
[ "$1" != "${APT_FAILS:-}" ] || { echo "E: apt-get $1 failed"; exit 100; }
TOOL
cat > "$bin/id" <<'TOOL'
#!/bin/sh
echo "$FAKE_UID"
TOOL
cat > "$bin/sudo.tool" <<'TOOL'
#!/bin/sh
echo "sudo" >> "$CALLS"
exec "$@"
TOOL
chmod +x "$bin"/*

# run NAME UID MISSING [sudo] [PURPOSE]: the installer's status; its calls in $dir/NAME.
run() {
  rm -f "$bin/sudo"
  [ "${4:-}" = sudo ] && ln -s sudo.tool "$bin/sudo"
  env -i PATH="$bin" CALLS="$dir/$1" FAKE_UID="$2" MISSING="$3" APT_FAILS="${APT_FAILS:-}" TMPDIR="$dir" \
    /bin/sh "$install_deps" ${5:-} > "$dir/$1.out" 2>&1
}
calls() { cat "$dir/$1" 2> /dev/null; }

run nothing 1000 "" sudo || fail "nothing missing: status $?"
[ -z "$(calls nothing)$(cat "$dir/nothing.out")" ] || fail "nothing missing, yet: $(calls nothing) $(cat "$dir/nothing.out")"

run root 0 "make cmake" || fail "root: status $?"
case $(calls root) in
  sudo*) fail "root went through sudo" ;;
  *"install -y"*" make cmake (DEBIAN_FRONTEND=noninteractive)"*) ;;
  *) fail "root did not install make and cmake: $(calls root)" ;;
esac
grep -q "apt-get update" "$dir/root" || fail "root: no apt-get update before the install"
[ "$(grep -c . "$dir/root.out")" -eq 1 ] && grep -q "make cmake" "$dir/root.out" ||
  fail "root: not one line naming what is installed: $(cat "$dir/root.out")"

run user 1000 "cmake" sudo || fail "user with sudo: status $?"
[ "$(grep -c '^sudo$' "$dir/user")" -eq 2 ] || fail "user: apt-get not through sudo: $(calls user)"
grep -q "install -y.* cmake (DEBIAN_FRONTEND=noninteractive)" "$dir/user" || fail "user: cmake not installed: $(calls user)"

if run nosudo 1000 "cmake"; then fail "user without sudo succeeded"; fi
[ -z "$(calls nosudo)" ] || fail "user without sudo still called: $(calls nosudo)"
grep -q "root" "$dir/nosudo.out" || fail "user without sudo: no word of root: $(cat "$dir/nosudo.out")"

# The package's dependencies are read from its libraries by dpkg-shlibdeps,
# which CPack reaches only where the file utility is installed.
run package 0 "file dpkg-dev" "" package || fail "package: status $?"
grep -q "install -y.* file dpkg-dev (DEBIAN_FRONTEND" "$dir/package" || fail "package: file and dpkg-dev not installed: $(calls package)"
run plain 0 "file dpkg-dev" || fail "plain: status $?"
[ -z "$(calls plain)" ] || fail "the plain set-up installs what only the package needs: $(calls plain)"

# Only the test set brings the test tools.
run plain-tools 0 "make libgtest-dev xvfb help2man" || fail "plain with test tools missing: status $?"
grep -q "install -y.* make (DEBIAN_FRONTEND" "$dir/plain-tools" || fail "plain: not only make installed: $(calls plain-tools)"
run test-tools 0 "make libgtest-dev xvfb help2man" "" test || fail "test set: status $?"
grep -q "install -y.* make libgtest-dev xvfb help2man (DEBIAN_FRONTEND" "$dir/test-tools" ||
  fail "test set: the test tools not installed: $(calls test-tools)"

# A failed install shows apt's output and fails with its status.
for step in update install; do
  status=0
  APT_FAILS=$step run "fails-$step" 0 "cmake" || status=$?
  [ "$status" -eq 100 ] || fail "apt-get $step failing: status $status"
  grep -q "E: apt-get $step failed" "$dir/fails-$step.out" || fail "apt-get $step failing: its output not shown: $(cat "$dir/fails-$step.out")"
done

finish "install-deps"
