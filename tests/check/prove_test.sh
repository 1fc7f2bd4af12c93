#!/bin/sh
# prove, the harness of Perl's tests, takes `--format=tap --quick` as a test
# of a project's own and passes it; also with standard error merged into the
# stream, in a directory whose name holds a line of TAP, where the program
# says on standard error that it removed what a killed run left there (its
# directory, with a scratch file not yet laid out).
# Usage: prove_test.sh PROGRAM
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
hostile="$work/nl
not ok 99 - injected"
left=$hostile/nspr-largefile-check-Kil1ed
mkdir "$hostile" && mkdir -m 700 "$left" && truncate -s 5368709120 "$left/scratch" &&
  chmod 600 "$left/scratch" || exit 1
printf '#!/bin/sh\nexec "%s" --format=tap --quick "$1"\n' "$program" >"$work/large_files.t"
chmod +x "$work/large_files.t"
failures=0
for how in plain merged; do
  set -- "$work"
  options=""
  if [ $how = merged ]; then
    set -- "$hostile"
    options=--merge
  fi
  out=$(cd "$work" && prove $options ./large_files.t :: "$1" 2>&1)
  status=$?
  printf '%s\n' "$out"
  if [ $status -ne 0 ] || ! printf '%s\n' "$out" | grep -q '^Result: PASS$'; then
    echo "FAIL prove, $how: status $status"
    failures=$((failures + 1))
  fi
done
[ -d "$left" ] && { echo "FAIL the leftover stayed"; failures=$((failures + 1)); }
[ $failures -eq 0 ]
