#!/usr/bin/env bash
# The release archives as a porter uses them: each is unpacked into an empty
# directory, holds what it should, and its program runs where this machine
# can run it (natively, under qemu-user, under Wine), against that platform's
# NSPR as installed or put beside it, on a complete test file: the exact
# notice, status 0. No Linux program carries a run path, and none of the
# glibc programs needs a glibc symbol newer than its archive's minimum. Every
# program is stripped, and its debug archive holds what it was stripped of.
# Usage: tests/suites/dist_test.sh
set -uo pipefail
cd "$(dirname "$0")/../.."
scripts/install-deps unzip binutils || exit 1
version=$(sed -n 's/^project(.* VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
work=$(mktemp -d "${TMPDIR:-/var/tmp}/nspr-largefile-dist.XXXXXX")
trap 'rm -rf "$work"' EXIT
# Stopped (by make test's timeout, say), it ends through its EXIT trap.
trap 'exit 143' INT TERM

failures=0 passed=0
fail() { echo "FAIL $triplet: $*"; failures=$((failures + 1)); }
# (Each archive is checked in a subshell of its own, which says "ok" or
# "FAIL" on its one output line; the counts are taken from those.)

# A sparse complete test file: the pattern in its first mebibyte and the one
# past 4 GiB, where the probes read and where a run looks to tell a test
# file of its own.
make_test_file() {
  local mib=$1.mib
  printf "$(printf '\\%03o' $(seq 0 255))" >"$mib"
  for _ in $(seq 12); do cat "$mib" "$mib" >"$mib.twice" && mv "$mib.twice" "$mib"; done
  truncate -s 5368709120 "$1"
  for at_mib in 0 4096; do
    dd if="$mib" of="$1" bs=1M seek=$at_mib conv=notrunc status=none
  done
  rm "$mib"
}

# The NSPR that scripts/prepare-target gets for a target: its prefix.
nspr_prefix() { scripts/prepare-target "$1" | sed -n 1p; }
nspr_libs() { echo "$(nspr_prefix "$1")/lib"; }

# The command that runs a program of the release here, from the release
# table's last column.
runner() {
  local words=$runs
  [[ $words != *@LIBS@* ]] || words=${words//@LIBS@/$(nspr_libs "$target")}
  [[ $words != *@ROOT@* ]] || words=${words//@ROOT@/$(nspr_prefix "$target")/root}
  echo "${words//@WORK@/$work}"
}

# The program's last lines, naming the test file $1.
notice() {
  local text
  text=$(<tests/check/deletion_notice.txt)
  printf '%s%s%s\n' "${text%%@PATH@*}" "$1" "${text#*@PATH@}"
}

# The sections of the program at $1, one name a line, as the binutils of
# the release table give them (PE has no readelf).
sections_of() {
  "$binutils-objdump" -h "$1" | awk '$1 ~ /^[0-9]+$/ { print $2 }'
}

# The archive's program is stripped, with a debuglink to the debug file that
# the debug archive beside it holds, under its own sum: unpacked into the
# same folder, it lies beside the program.
check_debug_information() {
  local archive=$1 program=$2 debug_archive
  debug_archive=${archive/$version-$triplet/$version-$triplet-debug}
  ! sections_of "$program" | grep -q '^\.debug_info$' || { fail "its program is not stripped"; return 1; }
  sections_of "$program" | grep -qx '\.gnu_debuglink' || { fail "its program has no debuglink"; return 1; }
  (cd dist && grep " $(basename "$debug_archive")\$" SHA256SUMS | sha256sum -c --quiet) ||
    { fail "no sum of $(basename "$debug_archive") in SHA256SUMS matches"; return 1; }
  case $debug_archive in
    *.zip) unzip -qo "$debug_archive" -d "$unpacked" ;;
    *) tar -xzf "$debug_archive" -C "$unpacked" ;;
  esac || { fail "cannot unpack $debug_archive"; return 1; }
  sections_of "$program.debug" | grep -qx '\.debug_info' ||
    { fail "its debug archive holds no debug information"; return 1; }
}

check_release() {
  local name=nspr-largefile-check-$version-$triplet archive unpacked program dir shown out status
  unpacked=$work/$triplet
  mkdir -p "$unpacked"
  case $triplet in
    *-mingw32) archive=dist/$name.zip; unzip -q "$archive" -d "$unpacked" ;;
    *) archive=dist/$name.tar.gz; tar -xzf "$archive" -C "$unpacked" ;;
  esac || { fail "cannot unpack $archive"; return; }
  (cd dist && grep " $(basename "$archive")\$" SHA256SUMS | sha256sum -c --quiet) ||
    { fail "its sum in SHA256SUMS does not match"; return; }
  program=$unpacked/$name/nspr-largefile-check
  [[ $triplet != *-mingw32 ]] || program=$program.exe
  matrix=$unpacked/$name/nspr-largefile-matrix
  [[ $triplet != *-mingw32 ]] || matrix=$matrix.exe
  local f p
  for f in "$program" "$matrix" "$unpacked/$name/nspr-largefile-check.1" \
    "$unpacked/$name/nspr-largefile-matrix.1" "$unpacked/$name/README.md" "$unpacked/$name/LICENSE" \
    "$unpacked/$name/known-failures.txt"; do
    [ -f "$f" ] || { fail "no $(basename "$f") in it"; return; }
  done
  for p in "$program" "$matrix"; do
    check_debug_information "$archive" "$p" || return
    if [[ $triplet != *-mingw32 ]]; then
      ! readelf -d "$p" | grep -qE 'RPATH|RUNPATH' || { fail "$(basename "$p") has a run path"; return; }
    fi
    if [ -n "$minimum" ]; then
      local newest
      newest=$(readelf -V "$p" | grep -o 'GLIBC_[0-9.]*' | sed 's/GLIBC_//' | sort -uV | tail -n 1)
      [ "$(printf '%s\n' "$newest" "$minimum" | sort -V | tail -n 1)" = "$minimum" ] ||
        { fail "$(basename "$p") needs GLIBC_$newest, newer than GLIBC_$minimum"; return; }
    fi
  done
  if [[ $triplet == *-mingw32 ]]; then
    [ "$(ls "$unpacked/$name" | grep -c '\.dll$')" = 0 ] || { fail "it holds DLLs"; return; }
    cp "$(nspr_libs "$target")"/*.dll "$unpacked/$name/"
  fi
  dir=$work/$triplet-dir
  mkdir "$dir"
  make_test_file "$dir/testlargefile.txt"
  shown=$dir/testlargefile.txt
  local given=$dir
  if [[ $triplet == *-mingw32 ]]; then
    given="Z:${dir//\//\\}"
    shown="$given\\testlargefile.txt"
  fi
  # shellcheck disable=SC2046
  out=$($(runner) "$program" "$given" </dev/null 2>"$work/$triplet.err" | tr -d '\r')
  status=$?
  # Wine's server writes the prefix's registry as it ends, a moment after
  # the program: nothing may write into the work folder once it is removed.
  [[ $triplet != *-mingw32 ]] || scripts/with-wine "$work/$target" wineserver --wait
  [ "$out" = "$(notice "$shown")" ] || { fail "its output was: $out $(cat "$work/$triplet.err")"; return; }
  [ "$status" = 0 ] || { fail "its status was $status"; return; }
  # The matrix runs there too.
  # shellcheck disable=SC2046
  out=$($(runner) "$matrix" --version </dev/null 2>&1 | tr -d '\r')
  [ "$out" = "nspr-largefile-matrix $version" ] || { fail "its matrix said: $out"; return; }
  rm -rf "$dir"
  echo "ok   $triplet"
}

# Every archive side by side; their lines in the table's order.
triplets=()
while IFS='|' read -r triplet target _ minimum runs binutils; do
  triplets+=("$triplet")
  check_release >"$work/$triplet.said" 2>&1 &
done < <(scripts/build-dist --table)
wait
for triplet in "${triplets[@]}"; do
  cat "$work/$triplet.said"
  if grep -q '^ok ' "$work/$triplet.said"; then
    passed=$((passed + 1))
  else
    grep -q '^FAIL ' "$work/$triplet.said" || echo "FAIL $triplet: its check ended without a word"
    failures=$((failures + 1))
  fi
done

# Every package beside them, under its sum.
for arch in $(scripts/build-deb --architectures); do
  triplet=$arch
  deb=$(cd dist && ls nspr-largefile-check_*_"$arch".deb 2>/dev/null)
  if [ -z "$deb" ]; then
    fail "no package in dist/"
  elif ! (cd dist && grep " $deb\$" SHA256SUMS | sha256sum -c --quiet); then
    fail "the sum of $deb in SHA256SUMS does not match"
  else
    echo "ok   $deb"
    passed=$((passed + 1))
  fi
done

echo "dist: $passed passed, $failures failed"
[ $failures -eq 0 ]
