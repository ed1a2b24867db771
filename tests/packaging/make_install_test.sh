#!/bin/sh
# make install puts the programs below a DESTDIR and a PREFIX holding
# quotes, blanks, a semicolon and a command substitution, as given, running nothing they hold; make
# uninstall then removes every file it installed and the documents' folder,
# and leaves what was there before.
#   make_install_test.sh SOURCE_DIR BUILD_DIR
set -u
source=$1
build=$2
. "$(dirname "$0")/../setup/check.sh"
scratch make-install
cd "$dir"
# Run from make test, the settings given to that make would reach these.
unset MAKEFLAGS MAKELEVEL MFLAGS

destdir="$dir/dest \"quoted\"; touch PWNED; echo \""
# cmake keeps its list of installed files as a list of its own, split at
# semicolons: a PREFIX cannot hold one.
prefix='/opt/ta bulon "$(touch PWNED2)"'
mkdir -p "$destdir$prefix/share/doc"
touch "$destdir$prefix/share/doc/someone-else"

# build is up to date: ctest runs in it.
make -s -C "$source" -o build -o deps BUILD="$build" DESTDIR="$destdir" PREFIX="$prefix" install > install.log 2>&1 ||
  fail "make install failed: $(cat install.log)"
[ ! -e PWNED ] && [ ! -e "$source/PWNED" ] && [ ! -e "$source/PWNED2" ] || fail "make install ran a command from DESTDIR or PREFIX"
[ -x "$destdir$prefix/bin/tabulon" ] || fail "make install did not put bin/tabulon below DESTDIR and PREFIX"
[ -f "$destdir$prefix/share/doc/tabulon/copyright" ] || fail "make install did not install the documents"

make -s -C "$source" BUILD="$build" DESTDIR="$destdir" PREFIX="$prefix" uninstall > uninstall.log 2>&1 ||
  fail "make uninstall failed: $(cat uninstall.log)"
left=$(cd "$destdir$prefix" && find . ! -type d | LC_ALL=C sort)
[ "$left" = "./share/doc/someone-else" ] || fail "make uninstall left (or took) files: $left"
[ ! -e "$destdir$prefix/share/doc/tabulon" ] || fail "make uninstall left share/doc/tabulon"
if make -s -C "$source" BUILD="$build" uninstall > again.log 2>&1; then fail "a second make uninstall succeeded"; fi
finish "make install and uninstall"
