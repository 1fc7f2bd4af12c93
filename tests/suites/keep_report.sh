#!/bin/sh
# Keeps the program's report of --quick --all as REPORT, for the matrix of
# every build that `make test` makes: it must be one the matrix takes. The
# run is in a directory of its own, or in the program's temporary directory
# (under Wine, the prefix's).
# Usage: keep_report.sh MATRIX REPORT own|temporary COMMAND...
matrix=$1 report=$2 dir=$3
shift 3
mkdir -p "$(dirname "$report")" || exit 1
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
if [ "$dir" = temporary ]; then
  "$@" --quick --all --format=json >"$work/report.json" </dev/null
else
  "$@" --quick --all --format=json "$work" >"$work/report.json" </dev/null
fi
status=$?
case $status in
  0 | 1 | 255) ;;
  *) echo "the run ended with status $status"; exit 1 ;;
esac
"$matrix" "$work/report.json" >/dev/null || exit 1
mv "$work/report.json" "$report"
