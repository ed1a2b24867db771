#!/bin/sh
# The Makefile's settings reach the commands of its recipes as they were
# given, each one argument, with nothing in them run by make or the shell:
# every target is made with stand-ins for the tools and scripts it calls,
# each setting holding quotes, a semicolon and command substitutions of
# both kinds, and the stand-ins record the arguments and settings they got.
# ARGS is split at blanks and nothing else.
set -u
makefile=$1
. "$(dirname "$0")/check.sh"
scratch make-settings
cd "$dir"
# Run from make test, the settings given to that make would reach these.
unset MAKEFLAGS MAKELEVEL MFLAGS

mkdir bin scripts
cat > bin/record <<'TOOL'
#!/bin/sh
{
  echo "call:${0##*/}"
  for arg; do echo "arg:$arg"; done
  for name in DESTDIR TABULON_BUILD TABULON_WEB_BUILD; do
    eval "[ -z \"\${$name+set}\" ] || echo \"env:$name=\$$name\""
  done
} >> "$CALLS"
TOOL
chmod +x bin/record
for tool in cmake ctest emcmake npm node; do ln -s record "bin/$tool"; done
for script in install-deps quiet-build quiet-ctest ci-sanitize.sh ci-fuzz.sh; do ln -s ../bin/record "scripts/$script"; done
cp "$makefile" Makefile

# value NAME: the setting NAME's hostile value.
value() { printf '%s x"; touch PWNED; echo "$(touch PWNED)`touch PWNED`$(shell touch PWNED)' "$1"; }
settings="BUILD JOBS ASAN_BUILD FUZZ_BUILD FUZZ_SECONDS SOAK_CLICKS PREFIX DESTDIR WEB_BUILD"
for name in BUILD ASAN_BUILD; do
  mkdir "$(value "$name")"
  ln -s "$dir/bin/record" "$(value "$name")/tabulon"
  ln -s "$dir/bin/record" "$(value "$name")/tabulon_soak"
done
: > "$(value BUILD)/install_manifest.txt"
args='--keys * ;touch PWNED $(touch PWNED)'

# target: the settings each target's commands must get whole ("env:NAME"
# for one passed in the environment). Every target of the Makefile is in
# the table.
checked=" "
while read -r target expected; do
  checked="$checked$target "
  CALLS=$dir/$target.calls
  export CALLS
  : > "$CALLS"
  set -- make -s
  for name in $settings; do set -- "$@" "$name=$(value "$name")"; done
  PATH="$dir/bin:$PATH" "$@" ARGS="$args" "$target" > "$target.out" 2>&1 || fail "make $target failed: $(cat "$target.out")"
  for want in $expected; do
    case $want in
      env:*=*) name=${want#*=}; line="${want%%=*}=$(value "$name")" ;;
      env:*) name=${want#env:}; line="env:$name=$(value "$name")" ;;
      *) name=$want; line="arg:$(value "$name")" ;;
    esac
    grep -qxF -- "$line" "$CALLS" || fail "make $target: $name did not arrive whole; the commands got:
$(cat "$CALLS")"
  done
  if [ "$target" = run ]; then
    words=$(sed -n '/^call:tabulon$/,/^call:/{/^arg:/p}' "$CALLS" | tr '\n' '|')
    [ "$words" = 'arg:--keys|arg:*|arg:;touch|arg:PWNED|arg:$(touch|arg:PWNED)|' ] ||
      fail "make run: ARGS reached the program as $words"
  fi
  [ ! -e PWNED ] || { fail "make $target ran a command from a setting"; rm -f PWNED; }
done <<TABLE
run BUILD JOBS
test BUILD JOBS
build BUILD JOBS
screenshot BUILD JOBS
sanitize ASAN_BUILD JOBS
fuzz FUZZ_BUILD FUZZ_SECONDS JOBS
soak BUILD ASAN_BUILD SOAK_CLICKS JOBS
install BUILD PREFIX env:DESTDIR
uninstall
package BUILD JOBS
web WEB_BUILD JOBS
web-test env:TABULON_WEB_BUILD=WEB_BUILD env:TABULON_BUILD=BUILD
web-bench env:TABULON_WEB_BUILD=WEB_BUILD
deps
test-deps
clean
TABLE
for target in $(sed -n 's/^\.PHONY: *//p' Makefile); do
  case $checked in *" $target "*) ;; *) fail "make $target is not in the table of this test" ;; esac
done
[ ! -e "$(value BUILD)" ] || fail "make clean left BUILD"
finish "make settings"
