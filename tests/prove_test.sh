#!/bin/sh
# prove, the harness of Perl's tests, takes `--format=tap --quick` as a test
# of a project's own and passes it.
# Usage: prove_test.sh PROGRAM
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '#!/bin/sh\nexec "%s" --format=tap --quick "%s"\n' "$program" "$work" >"$work/large_files.t"
chmod +x "$work/large_files.t"
out=$(cd "$work" && prove ./large_files.t 2>&1)
status=$?
printf '%s\n' "$out"
[ $status -eq 0 ] && printf '%s\n' "$out" | grep -q '^Result: PASS$'
