#!/bin/sh
# automake's TAP driver runs the program as the README's recipe has it
# (--ignore-exit), and its verdict is the run's: PASS for a passing run,
# FAIL for a failure of NSPR's (a seek cut to 32 bits, from the fault
# preload), ERROR for a run that could not judge what it must (a damaged
# test file), whatever the driver makes of the status.
# Usage: automake_tap_test.sh PROGRAM FAULT_PRELOAD SPARSE_TEST_FILE
program=$1 preload=$2 sparse_test_file=$3
driver=$(ls /usr/share/automake-*/tap-driver.sh 2>/dev/null | tail -n 1)
[ -n "$driver" ] || { echo "no automake here: its tap-driver.sh is missing"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
damaged=$work/damaged
mkdir "$damaged" || exit 1
"$sparse_test_file" "$damaged/testlargefile.txt" || exit 1
printf '\253' | dd of="$damaged/testlargefile.txt" bs=1 seek=65551 conv=notrunc status=none || exit 1

failures=0
# name | the command's words before the directory | directory | result
while IFS='|' read -r name words dir result; do
  # shellcheck disable=SC2086 # the words are words
  env AM_TAP_AWK=awk sh "$driver" --test-name "$name" --log-file "$work/$name.log" \
    --trs-file "$work/$name.trs" --ignore-exit -- $words "$dir" >/dev/null 2>&1
  got=$(sed -n 's/^:global-test-result: //p' "$work/$name.trs")
  if [ "$got" = "$result" ]; then
    echo "ok   $name: $got"
  else
    echo "FAIL $name: $got, not $result"
    cat "$work/$name.log"
    failures=$((failures + 1))
  fi
done <<CASES
passing|$program --format=tap --quick|$work|PASS
nspr_fails|env LD_PRELOAD=$preload FAULT=seek_low32 $program --format=tap --quick|$work|FAIL
damaged_test_file|$program --format=tap|$damaged|ERROR
CASES
[ $failures -eq 0 ]
