#!/bin/sh
# The README's two set-up commands: each is a POSIX shell script at the
# repository's root (a bare Debian has sh, not make), and .ci/run runs the
# test command exactly as the README gives it.
set -u
root=$1
. "$(dirname "$0")/check.sh"

# The indented lines of the Set-up section: "    COMMAND    # what it does".
commands=$(sed -n '/^## Set-up/,/^## /p' "$root/README.md" | sed -n 's/^    \([^#]*[^ #]\) *#\(.*\)$/\1|\2/p')
[ "$(echo "$commands" | grep -c .)" -eq 2 ] || fail "the Set-up section does not give two commands: $commands"
run_command=$(echo "$commands" | grep 'starts the calculator' | cut -d'|' -f1)
test_command=$(echo "$commands" | grep 'test suite' | cut -d'|' -f1)
[ -n "$run_command" ] || fail "no run command in the Set-up section"
[ -n "$test_command" ] || fail "no test command in the Set-up section"

for command in "$run_command" "$test_command"; do
  program=${command%% *}
  script=$root/${program#./}
  [ -x "$script" ] || { fail "$command is no executable file at the root"; continue; }
  [ "$(head -n 1 "$script")" = "#!/bin/sh" ] || fail "$command does not start with #!/bin/sh"
  sh -n "$script" || fail "$command is not a valid shell script"
done

grep -qF "$test_command" "$root/.ci/run" || fail ".ci/run does not run the README's test command '$test_command'"

finish "README commands"
