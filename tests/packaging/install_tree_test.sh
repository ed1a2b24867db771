#!/bin/sh
# The install tree: `cmake --install` into a scratch DESTDIR with the prefix
# /usr gives exactly the programs, their manual pages, the menu entry with
# its icons and the package's documents, with Debian's modes. The installed
# programs run from there. Each manual page says what its program's --help
# and --version say, and the calculator page's example script runs.
#   install_tree_test.sh CMAKE SOURCE_DIR BUILD_DIR [INSTRUMENTED]
# INSTRUMENTED is 1 for a build with the sanitizers (default 0).
set -u
cmake=$1
source=$2
build=$3
instrumented=${4:-0}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tabulon-install-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
root=$scratch/root
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

if ! DESTDIR=$root "$cmake" --install "$build" --prefix /usr > "$scratch/install.log" 2>&1; then
  cat "$scratch/install.log"
  echo "FAIL: cmake --install"
  exit 1
fi

# Every file with its mode, and nothing else; every directory rwxr-xr-x.
expected="usr/bin/tabulon 755
usr/bin/tabulon-gallery 755
usr/share/applications/tabulon.desktop 644
usr/share/doc/tabulon/changelog.gz 644
usr/share/doc/tabulon/copyright 644
usr/share/icons/hicolor/256x256/apps/tabulon.png 644
usr/share/icons/hicolor/48x48/apps/tabulon.png 644
usr/share/man/man1/tabulon-gallery.1.gz 644
usr/share/man/man1/tabulon.1.gz 644"
actual=$(cd "$root" && find . ! -type d -printf '%P %m\n' | LC_ALL=C sort)
[ "$actual" = "$expected" ] || fail "the installed files are not the expected ones:
$actual"
odd_dirs=$(cd "$root" && find . -mindepth 1 -type d ! -perm 755 -printf '%m %P\n')
[ -z "$odd_dirs" ] || fail "directories not rwxr-xr-x: $odd_dirs"

# The programs look for nothing in the source or build tree: no library
# search path, no path into either among their constant data. The
# sanitizers' instrumentation puts every source file's path into the
# constant data (for their reports), so that part holds only for a plain
# build.
for program in tabulon tabulon-gallery; do
  for tree in "$source" "$build"; do
    [ "$instrumented" = 1 ] && break
    if readelf -p .rodata "$root/usr/bin/$program" | grep -qF "$tree"; then
      fail "$program holds the path $tree"
    fi
  done
  if readelf -d "$root/usr/bin/$program" | grep -q 'R.*PATH'; then
    fail "$program keeps a library search path: $(readelf -d "$root/usr/bin/$program" | grep 'R.*PATH')"
  fi
done
run=$scratch/run
mkdir "$run"
keys=$(cd "$run" && env -u TABULON_SOURCE_DIR -u TABULON_BINARY_DIR "$root/usr/bin/tabulon" --keys "12.5 x 4 =")
[ "$(echo "$keys" | tr -d ' ')" = "50." ] || fail "the installed tabulon --keys \"12.5 x 4 =\" printed '$keys'"

# The page as a reader sees it: plain text, one paragraph a line (no breaks,
# so no hyphenation), and the same with every run of blanks as one space.
# groff's warnings go to groff.log, which the caller checks.
render() { zcat "$1" | groff -man -Tascii -rLL=2000n -P-cbou 2> "$scratch/groff.log"; }
squeeze() { tr -s ' \t\n' '   '; }
contains() {
  case "$1" in *"$2"*) return 0 ;; esac
  return 1
}

check_page() {
  program=$1
  page=$root/usr/share/man/man1/$program.1.gz
  gzip -t "$page" || fail "$page is not gzip-compressed"
  text=$(render "$page")
  [ ! -s "$scratch/groff.log" ] || fail "groff warns on $program(1): $(cat "$scratch/groff.log")"
  flat=$(printf '%s\n' "$text" | squeeze)
  # Every line of --help, as help2man places it: the usage line's rest in
  # the synopsis, a heading either as it is or as a section name.
  "$root/usr/bin/$program" --help > "$scratch/help.txt" || fail "$program --help failed"
  while IFS= read -r line; do
    want=$(printf '%s\n' "${line#Usage: }" | squeeze | sed 's/^ //; s/ $//')
    [ -n "$want" ] || continue
    if contains "$flat" "$want"; then continue; fi
    section=$(printf '%s' "${want%:}" | tr '[:lower:]' '[:upper:]')
    if [ "${want%:}" != "$want" ] && printf '%s\n' "$text" | grep -qx "$section"; then continue; fi
    fail "$program(1) lacks the --help line: $line
  (help2man joins a line ending in a letter and '-' to a next line starting
  with a letter); the page has:
$(printf '%s\n' "$text" | grep -F -A1 -- "$(printf '%s' "$want" | cut -c1-12)" | head -n 4)"
  done < "$scratch/help.txt"
  # The version number and the copyright holder of --version.
  version_text=$("$root/usr/bin/$program" --version) || fail "$program --version failed"
  number=$(printf '%s\n' "$version_text" | grep -o '[0-9][0-9]*\.[0-9.]*[0-9]' | head -n 1)
  [ -n "$number" ] || fail "$program --version shows no version number: $version_text"
  contains "$flat" "$program $number" || fail "$program(1) does not give the version $number"
  holder=$(printf '%s\n' "$version_text" | sed -n 's/.*([cC]) *//p' | head -n 1)
  [ -z "$holder" ] || contains "$flat" "$holder" || fail "$program(1) lacks the copyright '$holder'"
  # The hand-written sections.
  for section in "SCRIPT COMMANDS" "EXIT STATUS" FILES ENVIRONMENT EXAMPLES; do
    printf '%s\n' "$text" | grep -qx "$section" || fail "$program(1) has no section $section"
  done
}
check_page tabulon
check_page tabulon-gallery

# The calculator page's example script: the indented lines after "such as
# this one", up to the next section.
example=$(render "$root/usr/share/man/man1/tabulon.1.gz" |
  sed -n '/such as this one/,/^[A-Z]/{/^  *[a-z]/p}' | sed '1d; s/^ *//')
[ -n "$example" ] || fail "tabulon(1) shows no example script"
printf '%s\n' "$example" > "$run/example.txt"
dump=$(cd "$run" && "$root/usr/bin/tabulon" --script example.txt 2>&1) || fail "the example script failed: $dump"
contains "$dump" "7." || fail "the example script's dump row shows no '7.': $dump"
shot=$(printf '%s\n' "$example" | sed -n 's/^screenshot //p')
[ -n "$shot" ] && [ -s "$run/$shot" ] || fail "the example script wrote no screenshot"

# The menu entry and its icons.
entry=$root/usr/share/applications/tabulon.desktop
for line in "Type=Application" "Name=Tabulon" "Exec=tabulon --window" "Icon=tabulon" "Terminal=false"; do
  grep -qx "$line" "$entry" || fail "tabulon.desktop lacks $line"
done
if command -v desktop-file-validate > /dev/null; then
  desktop-file-validate "$entry" || fail "desktop-file-validate rejects tabulon.desktop"
fi
for size in 48 256; do
  icon=$root/usr/share/icons/hicolor/${size}x$size/apps/tabulon.png
  # The PNG signature's last bytes, the IHDR chunk, then width and height.
  header=$(od -An -tu1 -j4 -N20 "$icon" | tr -s ' \n' '  ')
  want=" 13 10 26 10 0 0 0 13 73 72 68 82 0 0 $((size / 256)) $((size % 256)) 0 0 $((size / 256)) $((size % 256)) "
  [ "$header" = "$want" ] || fail "$icon is not a ${size}x$size PNG:$header"
done

[ "$failures" -eq 0 ] || exit 1
echo "install tree: ok"
