#!/bin/sh
# The README and the manual page name every option that --help names, and
# every status that --help lists; the page is this program's own.
# Usage: docs_test.sh PROGRAM SOURCE_DIR
program=$1
top=$2
help=$("$program" --help) || { echo "--help failed"; exit 1; }
failed=0
for option in $(printf '%s\n' "$help" | grep -oE -- '--[a-z]+' | sort -u); do
  grep -qF -- "$option" "$top/README.md" || { echo "README.md does not name $option"; failed=1; }
  grep -qF -- "Fl \\${option#-}" "$top/doc/nspr-largefile-check.1" ||
    { echo "the manual page does not name $option"; failed=1; }
done
for status in $(printf '%s\n' "$help" | sed -n '/^Exit status:/,$p' | grep -oE '^  [0-9]+' | tr -d ' '); do
  grep -qE "^\| $status( |$)|^\| -1 \($status " "$top/README.md" ||
    { echo "README.md's exit statuses lack $status"; failed=1; }
  grep -qx "\.It $status" "$top/doc/nspr-largefile-check.1" ||
    { echo "the manual page's exit statuses lack $status"; failed=1; }
done
# The page is headed and footed as this program's, in this version.
version=$("$program" --version | cut -d' ' -f2)
page=$(groff -mandoc -Tutf8 -P-c "$top/doc/nspr-largefile-check.1" 2>/dev/null)
printf '%s\n' "$page" | head -n 1 | grep -q '  General Commands Manual  ' ||
  { echo "the manual page is headed: $(printf '%s\n' "$page" | head -n 1)"; failed=1; }
printf '%s\n' "$page" | tail -n 1 | grep -q "^nspr-largefile-check $version " ||
  { echo "the manual page's footer is: $(printf '%s\n' "$page" | tail -n 1)"; failed=1; }
[ $failed -eq 0 ] && echo "the README and the manual page name every option and status"
exit $failed
