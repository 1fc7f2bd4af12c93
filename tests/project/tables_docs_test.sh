#!/usr/bin/env bash
# The documents' tables are the project's own: doc/porting.md's table of
# platforms has a row for each target of targets.txt that is built and
# tested, and no other; the README's table of release archives a row for
# each archive, and no other, with the Debian architecture and where make
# test runs it as targets.txt gives them; the README's table of NSPR's behaviour,
# between its markers, names every target that is tested as a report of a
# row, and with the Markdown the matrix of every suite's reports makes
# (MATRIX), is that Markdown; the FAIL lines it shows for Debian's 64-bit
# NSPR are tests/check/verdicts.txt's; doc/porting.md's table of file systems has a row for each
# case of the file systems' suite, and no other; and its table of real
# kernels a row for each row of kernels.txt, and no other.
# Usage: tests/project/tables_docs_test.sh SOURCE_DIR [MATRIX]
top=$1 matrix=${2:-}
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

behaviour=$(sed -n '/^<!-- the matrix of make test/,/^<!-- end of the matrix/p' "$top/README.md" | sed '1d;$d')
[ -n "$behaviour" ] || { echo "the README has no table of NSPR's behaviour between its markers"; failed=1; }
named=$(sed -n 's/^| \([^|]*\) | .*/\1/p' <<<"$behaviour" | tail -n +2 | sed 's/ (.*//; s/, /\n/g')
for target in $tested; do
  grep -qx -- "$target" <<<"$named" ||
    { echo "the README's table of NSPR's behaviour has no report of $target"; failed=1; }
done
if [ -n "$matrix" ] && ! diff <(printf '%s\n' "$behaviour") "$matrix" >/dev/null; then
  echo "the README's table of NSPR's behaviour is not the matrix of make test's reports: put $matrix in its place"
  diff <(printf '%s\n' "$behaviour") "$matrix" | head -n 20
  failed=1
fi

# The FAIL lines it shows for Debian's 64-bit NSPR are that column's.
column=$(grep -v '^#' "$top/tests/check/verdicts.txt" | head -n 1 | tr '|' '\n' | grep -nx debian_64bit | cut -d: -f1)
wanted=$(grep -v '^#' "$top/tests/check/verdicts.txt" | tail -n +2 | cut -d'|' -f"1,$column" | grep -v '|ok$' |
  sed 's/^\([^|]*\)|\(.*\)/    FAIL \1: \2/')
shown=$(awk '/^## What a failure means/,/^## Why a run fell short/' "$top/README.md" | grep '^    FAIL ')
[ "$wanted" = "$shown" ] || { echo "the README's FAIL lines of Debian's 64-bit NSPR are not tests/check/verdicts.txt's"; failed=1; }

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
