#!/bin/sh
# The Debian package and its changelog carry the version the program
# prints with --version, digit for digit ("1.0.0298", not "1.0.298").
#   version_test.sh TABULON BUILD_DIR
set -u
. "$(dirname "$0")/../setup/check.sh"
version=$("$1" --version | sed -n 's/^Version \([0-9][0-9.]*[0-9]\) .*/\1/p')
[ -n "$version" ] || { fail "tabulon --version gives no 'Version N' line: $("$1" --version)"; finish version; }
package=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$2/CPackConfig.cmake")
[ "$package" = "$version" ] || fail "the package's version is '$package', the program's $version"
changelog=$(head -n 1 "$2/packaging/changelog")
[ "$changelog" = "tabulon ($version) unstable; urgency=medium" ] || fail "the changelog starts '$changelog', not with $version"
finish "package version $version"
