#!/bin/sh
# The package's autopkgtest matcher (debian/tests/quick-checks --match) is a
# regression gate: it takes this program's own --quick --all lines on
# Debian's NSPR, whose FAILs the program marks known, and any run that is
# better (a known FAIL turned ok), and refuses each way a run can be worse
# or malformed.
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
first_cause=$(grep -m 1 '^FAIL ' "$work/run" | sed -n 's/.* \[known: \(.*\)\]$/\1/p')
[ -n "$first_fail" ] || { echo "FAIL the run has no FAIL line to turn ok"; exit 1; }

# name | how the recorded run is changed (a sed script) | status given |
# what the matcher must say: "" where it must accept silently, "+TEXT"
# where it must accept and say TEXT, else the TEXT of its refusal
while IFS='|' read -r name change given says; do
  sed "$change" "$work/run" >"$work/changed"
  out=$("$checks" --match "$work/changed" "$given")
  result=$?
  case $says in
    "") [ $result -eq 0 ] && [ -z "$out" ] ;;
    +*) [ $result -eq 0 ] && case $out in *"${says#+}"*) true ;; *) false ;; esac ;;
    *) [ $result -ne 0 ] && case $out in *"$says"*) true ;; *) false ;; esac ;;
  esac || { echo "FAIL $name: status $result, said: $out"; failures=$((failures + 1)); }
done <<CASES
the run as it is||$status|+NSPR's known failures: $first_cause
a known FAIL turned ok|s/^FAIL $first_fail:.*/ok $first_fail/|$status|+NSPR's known failures:
every FAIL turned ok, status 0|s/^FAIL \([^:]*\):.*/ok \1/|0|
every FAIL turned ok, status 1|s/^FAIL \([^:]*\):.*/ok \1/|1|status 1, where the lines give 0
an ok turned a new FAIL|s/^ok \(PR_Write .*\)/FAIL \1: got 0x1 [new: worth a report]/|$status|not one of NSPR's known ones: FAIL PR_Write
a known FAIL turned new|s/^\(FAIL $first_fail: .*\) \[known: .*\]\$/\1 [new: worth a report]/|$status|not one of NSPR's known ones: FAIL $first_fail
a FAIL without its mark|s/^\(FAIL $first_fail: .*\) \[known: .*\]\$/\1/|$status|not a call's line: FAIL $first_fail
a line of something else|\$a Please delete file /tmp/x|$status|not a call's line: Please delete
a line reported twice|2p|$status|reported twice: $(printf '%s\n' "$second" | sed 's/^[a-zA-Z]* //; s/: .*//')
a call turned ok and also FAIL|\$a ok $first_fail|$status|reported twice: $first_fail
no call's line|2,\$d|$status|no call's line
a status that does not fit||0|status 0, where the lines give 1
a status of a run that was not judged||255|status 255, where the lines give 1
no judged line|1d|$status|the first line is not the judged NSPR
CASES

[ "$status" = 1 ] || { echo "FAIL the run's status is $status, not 1"; failures=$((failures + 1)); }
[ $failures -eq 0 ] && echo "quick-checks: every case as it should be"
[ $failures -eq 0 ]
