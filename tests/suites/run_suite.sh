#!/usr/bin/env bash
# One suite of `make test` as CTest runs it: make's target of that name, its
# output in a log of its own, and beside it what CTest does not measure, for
# the table (scripts/suite-table): how it ended, its time, the processor time
# its processes took (user and system, as bash's time tells them) and the
# bytes they wrote to storage. After SECONDS it is stopped with TERM, which
# every suite takes to undo what it set up, and KILL a minute later.
# NATIVE= and DIST= leave the native build and dist/ to the suites that
# make them.
# Usage: tests/suites/run_suite.sh SUITE LOG_DIR SECONDS
set -uo pipefail
name=$1 logs=$2 seconds=$3
cd "$(dirname "$0")/../.."
mkdir -p "$logs"
log=$logs/$name.log
rm -f "$logs/$name".{cpu,written,time,result}
start=$SECONDS
# Once timeout has ended, this shell's I/O counters hold those of every
# process below it that was waited for.
(
  TIMEFORMAT='%U %S'
  { time timeout --kill-after=60 "$seconds" \
      make --no-print-directory NATIVE= DIST= "$name" >"$log" 2>&1; } 2>"$logs/$name.cpu"
  status=$?
  sed -n 's/^write_bytes: //p' "/proc/$BASHPID/io" >"$logs/$name.written" 2>/dev/null
  exit $status
)
status=$?
echo $((SECONDS - start)) >"$logs/$name.time"
case $status in
  0) result=passed ;;
  124 | 137) result="timed out"; echo "$name: stopped after $seconds s" >>"$log" ;;
  *) result=failed ;;
esac
echo "$result" >"$logs/$name.result"
echo "$name $result in $(cat "$logs/$name.time") s (log: $log)"
exit $status
