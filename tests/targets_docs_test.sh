#!/usr/bin/env bash
# The documents' tables of targets are targets.txt's: doc/porting.md's table
# of platforms has a row for each target that is built and tested, and no
# other; the README's table of release archives a row for each archive, and
# no other; and the heading of the README's table of NSPR's behaviour names
# every target that is tested, each in the column of its verdicts.
# Usage: tests/targets_docs_test.sh SOURCE_DIR
top=$1
targets=$top/scripts/targets
failed=0
differ() {  # what, wanted (lines), found (lines)
  local missing extra
  missing=$(comm -23 <(sort -u <<<"$2") <(sort -u <<<"$3") | tr '\n' ' ')
  extra=$(comm -13 <(sort -u <<<"$2") <(sort -u <<<"$3") | tr '\n' ' ')
  [ -z "$missing" ] || { echo "$1 lacks: $missing"; failed=1; }
  [ -z "$extra" ] || { echo "$1 names what targets.txt has not: $extra"; failed=1; }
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

[ $failed -eq 0 ] && echo "the documents' tables of targets are targets.txt's"
exit $failed
