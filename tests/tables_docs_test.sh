#!/usr/bin/env bash
# The documents' tables are the project's own: doc/porting.md's table of
# platforms has a row for each target of targets.txt that is built and
# tested, and no other; the README's table of release archives a row for
# each archive, and no other; the heading of the README's table of NSPR's
# behaviour names every target that is tested, each in the column of its
# verdicts; doc/porting.md's table of file systems has a row for each
# case of the file systems' suite, and no other; and its table of real
# kernels a row for each row of kernels.txt, and no other.
# Usage: tests/tables_docs_test.sh SOURCE_DIR
top=$1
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

heading=$(grep -m 1 '^| call |' "$top/README.md")
for target in $tested; do
  grep -qw -- "$target" <<<"$heading" ||
    { echo "the heading of the README's table of NSPR's behaviour does not name $target"; failed=1; }
done

cases=$(sed -n "/^cases=\$(cat <<'CASES'\$/,/^CASES\$/p" "$top/tests/filesystems_test.sh" |
  sed '1d;$d' | cut -d'|' -f1)
rows=$(sed -n '/^| file system | how |/,/^$/p' "$top/doc/porting.md" | tail -n +3 | sed -n 's/^| \([^|]*\) |.*/\1/p')
differ "doc/porting.md's table of file systems" "$cases" "$rows" tests/filesystems_test.sh

kernels=$("$top/scripts/kernels" rows kernel)
kernel_rows=$(sed -n '/^| kernel | machine |/,/^$/p' "$top/doc/porting.md" | tail -n +3 |
  sed -n 's/^| `\([^`]*\)` |.*/\1/p')
differ "doc/porting.md's table of real kernels" "$kernels" "$kernel_rows" kernels.txt

[ $failed -eq 0 ] && echo "the documents' tables are the project's"
exit $failed
