#!/bin/sh
# Each program is built as Debian hardens its packages: a position-
# independent executable, relocations read-only and bound at start-up,
# the stack protector, and libc's fortified calls.
#   hardening_test.sh PROGRAM...
set -u
. "$(dirname "$0")/../setup/check.sh"
for program; do
  name=${program##*/}
  readelf -h "$program" | grep -Eq 'Type: +DYN' || fail "$name is not position-independent: $(readelf -h "$program" | grep Type:)"
  readelf -lW "$program" | grep -q GNU_RELRO || fail "$name has no read-only relocations (GNU_RELRO)"
  readelf -dW "$program" | grep -Eq 'BIND_NOW|FLAGS_1.* NOW' || fail "$name binds its symbols lazily (no BIND_NOW)"
  symbols=$(readelf --dyn-syms -W "$program")
  echo "$symbols" | grep -q '__stack_chk_fail' || fail "$name has no stack protector (__stack_chk_fail)"
  echo "$symbols" | grep -Eq ' __[a-z0-9_]+_chk(@|$)' || fail "$name calls no fortified libc function (__*_chk)"
done
finish "hardening"
