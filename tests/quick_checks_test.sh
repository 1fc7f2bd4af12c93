#!/bin/sh
# The package's autopkgtest matcher (debian/tests/quick-checks --match)
# takes this program's own --quick --all lines on a 64-bit NSPR with large
# files, and refuses each way a run can differ from its table.
# Usage: tests/quick_checks_test.sh PROGRAM SOURCE_DIR
program=$1
checks=$2/debian/tests/quick-checks
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

"$program" --quick --all >"$work/run"
status=$?
second=$(sed -n 2p "$work/run")

# name | how the recorded run is changed (a sed script) | status given |
# what the matcher must say, or "" where it must accept
while IFS='|' read -r name change given says; do
  sed "$change" "$work/run" >"$work/changed"
  out=$("$checks" --match 64 "$work/changed" "$given")
  result=$?
  if [ -z "$says" ]; then
    [ $result -eq 0 ] || { echo "FAIL $name: refused: $out"; failures=$((failures + 1)); }
  else
    [ $result -ne 0 ] && case $out in *"$says"*) true ;; *) false ;; esac ||
      { echo "FAIL $name: status $result, said: $out"; failures=$((failures + 1)); }
  fi
done <<CASES
the run as it is||$status|
a line reported twice|2p|$status|reported twice: $second
a line missing|3d|$status|missing
a line not in the table|\$a ok PR_Open of nothing|$status|not in the table
a line changed|2s/0x0\$/0x1/|$status|missing
a status that does not fit||0|status 0, where the lines give 1
no judged line|1d|$status|the first line is not the judged NSPR
CASES

[ "$status" = 1 ] || { echo "FAIL the run's status is $status, not 1"; failures=$((failures + 1)); }
[ $failures -eq 0 ] && echo "quick-checks: every case as it should be"
[ $failures -eq 0 ]
