#!/bin/sh
# The package's autopkgtest matcher (debian/tests/quick-checks --match) is a
# regression gate: it takes this program's own --quick --all lines on a
# 64-bit NSPR with large files, and any run that is better than its table
# (saying so), and refuses each way a run can be worse or malformed; its
# table is the one of tests/verdicts.txt.
# Usage: tests/project/quick_checks_test.sh PROGRAM SOURCE_DIR
program=$1
checks=$2/debian/tests/quick-checks
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

"$program" --quick --all >"$work/run"
status=$?
second=$(sed -n 2p "$work/run")
first_fail=$(grep -m 1 '^FAIL ' "$work/run" | sed 's/^FAIL \([^:]*\):.*/\1/')
[ -n "$first_fail" ] || { echo "FAIL the run has no FAIL line to turn ok"; exit 1; }

# name | how the recorded run is changed (a sed script) | status given |
# what the matcher must say: "" where it must accept silently, "+TEXT"
# where it must accept and say TEXT, else the TEXT of its refusal
while IFS='|' read -r name change given says; do
  sed "$change" "$work/run" >"$work/changed"
  out=$("$checks" --match 64 "$work/changed" "$given")
  result=$?
  case $says in
    "") [ $result -eq 0 ] && [ -z "$out" ] ;;
    +*) [ $result -eq 0 ] && case $out in *"${says#+}"*) true ;; *) false ;; esac ;;
    *) [ $result -ne 0 ] && case $out in *"$says"*) true ;; *) false ;; esac ;;
  esac || { echo "FAIL $name: status $result, said: $out"; failures=$((failures + 1)); }
done <<CASES
the run as it is||$status|
a known FAIL turned ok|s/^FAIL $first_fail:.*/ok $first_fail/|$status|+better than the table for kind 64, now ok: $first_fail (was:
every FAIL turned ok, status 0|s/^FAIL \([^:]*\):.*/ok \1/|0|+now ok: $first_fail
every FAIL turned ok, status 1|s/^FAIL \([^:]*\):.*/ok \1/|1|status 1, where the lines give 0
an ok turned FAIL|s/^ok \(PR_Write .*\)/FAIL \1: got 0x1/|$status|worse than the table, for an NSPR of kind 64: FAIL PR_Write
a failure that changed|s/^\(FAIL $first_fail\):.*/\1: refused (PR_IO_ERROR)/|$status|worse than the table
a line missing|3d|$status|missing
a line reported twice|2p|$status|reported twice: $(printf '%s\n' "$second" | sed 's/^[a-zA-Z]* //; s/: .*//')
a call turned ok and also FAIL|\$a ok $first_fail|$status|reported twice: $first_fail
a line not in the table|\$a ok PR_Open of nothing|$status|not in the table
a status that does not fit||0|status 0, where the lines give 1
a status of a run that was not judged||255|status 255, where the lines give 1
no judged line|1d|$status|the first line is not the judged NSPR
CASES

[ "$status" = 1 ] || { echo "FAIL the run's status is $status, not 1"; failures=$((failures + 1)); }

# Its table is Debian's three columns of tests/check/verdicts.txt, line for line.
verdicts=$2/tests/check/verdicts.txt
columns=$(grep -v '^#' "$verdicts" | head -n 1 | tr '|' '\n' |
  grep -nx -e call -e debian_64bit -e debian_32bit -e debian_32bit_time64 | cut -d: -f1 | paste -sd, -)
grep -v '^#' "$verdicts" | tail -n +2 | cut -d'|' -f"$columns" >"$work/wanted"
sed -n "/^table='/,/'\$/p" "$checks" | sed "s/^table='//; s/'\$//" >"$work/kept"
diff "$work/wanted" "$work/kept" >"$work/table.diff" ||
  { echo "FAIL quick-checks' table is not Debian's columns of tests/check/verdicts.txt:"; cat "$work/table.diff"
    failures=$((failures + 1)); }
[ $failures -eq 0 ] && echo "quick-checks: every case as it should be"
[ $failures -eq 0 ]
