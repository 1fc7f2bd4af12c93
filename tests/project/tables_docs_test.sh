#!/usr/bin/env bash
# The documents' tables are the project's own: doc/porting.md's table of
# platforms has a row for each target of targets.txt that is built and
# tested, and no other; the README's table of release archives a row for
# each archive, and no other, with the Debian architecture and where make
# test runs it as targets.txt gives them; the README's table of outcome
# classes, between its markers, names every target that is tested as a
# report of a row, and with the Markdown the matrix of every suite's reports
# makes (BUILD/classes.md), is that Markdown, as doc/behaviour.md's full
# matrix is BUILD/matrix.md; the FAIL lines it shows for Debian's 64-bit
# NSPR are tests/check/verdicts.txt's, each with its mark of
# known-failures.txt, and its table of their causes is that table's;
# doc/porting.md's table of file systems has a row for each
# case of the file systems' suite, and no other; and its table of real
# kernels a row for each row of kernels.txt, and no other.
# Usage: tests/project/tables_docs_test.sh SOURCE_DIR [BUILD]
top=$1 build=${2:-}
targets=$top/scripts/targets
failed=0
differ() {  # what, wanted (lines), found (lines)
  local missing extra
  missing=$(comm -23 <(sort -u <<<"$2") <(sort -u <<<"$3") | tr '\n' ' ')
  extra=$(comm -13 <(sort -u <<<"$2") <(sort -u <<<"$3") | tr '\n' ' ')
  [ -z "$missing" ] || { echo "$1 lacks: $missing"; failed=1; }
  [ -z "$extra" ] || { echo "$1 names what ${4:-targets.txt} has not: $extra"; failed=1; }
}

tested=$("$targets" rows target suite!=no)
platforms=$(sed -n '/^| target | word/,/^$/p' "$top/doc/porting.md" | tail -n +3 |
  sed -n 's/^| native (`build`) |.*/native/p; s/^| `\([^`]*\)` |.*/\1/p')
differ "doc/porting.md's table of platforms" "$tested" "$platforms"

archives=$("$targets" rows archive archive!=-)
listed=$(sed -n 's/^| `nspr-largefile-check-VERSION-\(.*\)\.\(tar\.gz\|zip\)` |.*/\1/p' "$top/README.md")
differ "the README's table of release archives" "$archives" "$listed"

# Its Debian architecture and where make test runs it are targets.txt's.
release_of() { case $1 in bullseye) echo 11 ;; bookworm) echo 12 ;; trixie) echo 13 ;; sid) echo unstable ;; esac; }
while IFS='|' read -r archive arch emulator roots; do
  case $emulator in -) run=natively ;; *wine*) run="under Wine" ;; *) run="under qemu-user (\`$emulator\`)" ;; esac
  if [ "$roots" != - ]; then
    releases=$(for r in $roots; do release_of "${r%%:*}"; done | paste -sd, - | sed 's/,/, /g')
    run="$run; in roots of Debian $releases"
  fi
  [ "$arch" = - ] || arch="\`$arch\`"
  row=$(grep -F "| \`nspr-largefile-check-VERSION-$archive." "$top/README.md" | head -n 1)
  IFS='|' read -r _ _ _ shown_arch _ shown_run _ <<<"$row"
  shown_arch=$(echo $shown_arch) shown_run=$(echo $shown_run)
  [ "$shown_arch" = "$arch" ] && [ "$shown_run" = "$run" ] || {
    echo "the README's row of $archive says '$shown_arch' and '$shown_run'; targets.txt: '$arch' and '$run'"
    failed=1
  }
done < <("$targets" rows archive,arch,emulator,roots archive!=-)

# A table between its markers in a document; $3 the file it must be.
generated() {  # document, marker's words, BUILD's file
  local table
  table=$(sed -n "/^<!-- $2 of make test/,/^<!-- end of $2/p" "$1" | sed '1d;$d')
  [ -n "$table" ] || { echo "$1 has no table between the markers of $2"; failed=1; }
  if [ -n "$build" ] && ! diff <(printf '%s\n' "$table") "$build/$3" >/dev/null; then
    echo "$1's $2 is not the one make test's reports make: put $build/$3 in its place"
    diff <(printf '%s\n' "$table") "$build/$3" | head -n 20
    failed=1
  fi
  printf '%s\n' "$table"
}
classes=$(generated "$top/README.md" "the outcome classes" classes.md)
generated "$top/doc/behaviour.md" "the matrix" matrix.md >/dev/null
named=$(sed -n 's/^| \([^|]*\) | .*/\1/p' <<<"$classes" | tail -n +2 | sed 's/ (.*//; s/, /\n/g')
for target in $tested; do
  grep -qx -- "$target" <<<"$named" ||
    { echo "the README's table of outcome classes has no report of $target"; failed=1; }
done

# The FAIL lines it shows for Debian's 64-bit NSPR are that column's, each
# marked with the cause of its row of known-failures.txt; the table of
# their causes gives each cause's words and patches as that row does.
known=$top/known-failures.txt
cause_of() {  # check, failure
  local cause check failure
  while IFS='|' read -r cause check failure _; do
    # (The table's patterns hold no glob character but "*".)
    # shellcheck disable=SC2053
    [[ $1 == $check && $2 == $failure ]] && { echo "$cause"; return; }
  done < <(grep -v '^#' "$known" | tail -n +2)
}
column=$(grep -v '^#' "$top/tests/check/verdicts.txt" | head -n 1 | tr '|' '\n' | grep -nx debian_64bit | cut -d: -f1)
wanted=$(grep -v '^#' "$top/tests/check/verdicts.txt" | tail -n +2 | cut -d'|' -f"1,$column" | grep -v '|ok$' |
  while IFS='|' read -r call words; do
    echo "    FAIL $call: $words [known: $(cause_of "$call" "$words")]"
  done)
meaning=$(awk '/^## What a failure means/{on=1; next} /^## /{on=0} on' "$top/README.md")
shown=$(grep '^    FAIL ' <<<"$meaning")
[ "$wanted" = "$shown" ] || { echo "the README's FAIL lines of Debian's 64-bit NSPR are not tests/check/verdicts.txt's, marked as known-failures.txt has them:"
  diff <(echo "$wanted") <(echo "$shown"); failed=1; }
causes=$(sed -n 's/^| `\([a-z0-9-]*\)` | \(.*\) | \([0-9 -]*\) |$/\1|\2|\3/p' <<<"$meaning")
[ -n "$causes" ] || { echo "the README gives no table of the causes of its FAIL lines"; failed=1; }
for cause in $(sed -n 's/.* \[known: \(.*\)\]$/\1/p' <<<"$shown" | sort -u); do
  row=$(grep -v '^#' "$known" | awk -F'|' -v c="$cause" '$1 == c { print $1 "|" $4 "|" $5 }')
  grep -qxF -- "$row" <<<"$causes" ||
    { echo "the README's cause $cause is not known-failures.txt's: $row"; failed=1; }
done

cases=$(sed -n "/^cases=\$(cat <<'CASES'\$/,/^CASES\$/p" "$top/tests/suites/filesystems_test.sh" |
  sed '1d;$d' | cut -d'|' -f1)
rows=$(sed -n '/^| file system | how |/,/^$/p' "$top/doc/porting.md" | tail -n +3 | sed -n 's/^| \([^|]*\) |.*/\1/p')
differ "doc/porting.md's table of file systems" "$cases" "$rows" tests/suites/filesystems_test.sh

kernels=$("$top/scripts/kernels" rows kernel)
kernel_rows=$(sed -n '/^| kernel | machine |/,/^$/p' "$top/doc/porting.md" | tail -n +3 |
  sed -n 's/^| `\([^`]*\)` |.*/\1/p')
differ "doc/porting.md's table of real kernels" "$kernels" "$kernel_rows" kernels.txt

[ $failed -eq 0 ] && echo "the documents' tables are the project's"
exit $failed
