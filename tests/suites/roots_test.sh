#!/usr/bin/env bash
# The release archives' glibc programs on Debian's own systems, old and new:
# each runs in each minimal Debian root of its architecture that its glibc
# floor allows, against the root's own NSPR, and its lines are held to the
# verdict table (tests/check/recorded_run_test.cpp) for that NSPR. The program
# runs inside amd64 and i386 roots (scripts/in-root); the others' libraries
# serve qemu-user. The runs: --version, which must name the root's NSPR,
# --quick, --quick --all, and one run on a complete test file in the oldest
# amd64 root. The --quick --all lines must also fit the package's
# autopkgtest (debian/tests/quick-checks). Also checks that a root made from
# older inputs is remade, and that `make deb` works in a fresh Debian 12
# root.
# Each root's report of --quick --all is kept in REPORTS, for the matrix.
# Usage: tests/suites/roots_test.sh HOST_BUILD REPORTS   (HOST_BUILD: the native build)
set -uo pipefail
cd "$(dirname "$0")/../.." || exit 1
host_build=$(cd "$1" && pwd)
mkdir -p "$2" && reports=$(cd "$2" && pwd) || exit 1

# suite | architecture | the column of verdicts its NSPR is held to: each
# shipped glibc archive's row of targets.txt names the suites (roots) it
# runs in, and a column of its own for a release whose NSPR differs.
roots=$(scripts/targets rows arch,verdicts,roots roots!=- |
  while IFS='|' read -r arch verdicts suites; do
    for word in $suites; do
      column=$verdicts
      [ "$word" = "${word%%:*}" ] || column=${word#*:}
      echo "${word%%:*}|$arch|$column"
    done
  done | sort -u -t'|' -k1,2)
full_run_root=bullseye-amd64

scripts/install-deps dpkg-dev qemu-user util-linux || exit 1
version=$(sed -n 's/^project(.* VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
work=$(mktemp -d "${TMPDIR:-/var/tmp}/nspr-largefile-roots.XXXXXX")
trap '"${sudo[@]}" rm -rf "$work"' EXIT
# Stopped (by make test's timeout, say), it ends through its EXIT trap.
trap 'exit 143' INT TERM

failures=0 passed=0 skipped=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
skip() { echo "skip $*"; skipped=$((skipped + 1)); }

runtime_packages() {
  [ "$1" = amd64 ] && echo libnspr4 || echo libnspr4,libstdc++6,base-files
}
variant() { [ "$1" = amd64 ] && echo essential || echo extract; }
# A package's upstream version, from its changelog in the root.
version_in() {
  zcat "$1/usr/share/doc/$2/changelog.Debian.gz" | head -n 1 |
    sed 's/^[^(]*(\([0-9]*:\)\{0,1\}\([^-)+]*\).*/\2/'
}
at_least() { [ "$(printf '%s\n' "$1" "$2" | sort -V | head -n 1)" = "$2" ]; }

# Runs the program at $program in root $root with arguments "$@", its
# temporary directory the root's /tmp: inside the root where this machine
# runs its programs itself, under qemu-user for the rest, with a library path
# inside the root, so that qemu finds every library there and never falls
# back to one of this machine's own of that architecture.
in_root() {
  local multiarch
  case $arch in
    amd64 | i386) scripts/in-root "$root" /usr/local/bin/nspr-largefile-check "$@" ;;
    *) multiarch=$(dpkg-architecture -a "$arch" -qDEB_HOST_MULTIARCH 2>/dev/null)
       env -i TMPDIR="$root/tmp" "$(scripts/targets rows emulator "arch=$arch" archive!=- | head -n 1)" \
         -L "$root" -E LD_LIBRARY_PATH="$root/lib/$multiarch:$root/usr/lib/$multiarch" \
         "$program" "$@" ;;
  esac
}

# Runs the program at $program in the root for each case and records its
# output, errors and status in $results, with the temporary directory shown.
record_runs() {
  local c shown
  "${sudo[@]}" cp "$program" "$root/usr/local/bin/"
  mkdir -p "$results"
  if [ "$suite-$arch" = "$full_run_root" ]; then
    cases+=(full)
    "${sudo[@]}" "$host_build/tests/sparse_test_file" "$root/tmp/testlargefile.txt"
  fi
  for c in "${cases[@]}"; do
    # shellcheck disable=SC2086 # the case's words after its name
    in_root ${c#"${c%% *}"} >"$results/${c%% *}.out" 2>"$results/${c%% *}.err" </dev/null
    echo $? >"$results/${c%% *}.status"
  done
  "${sudo[@]}" rm -f "$root/tmp/testlargefile.txt" "$root/usr/local/bin/nspr-largefile-check"
  case $arch in amd64 | i386) shown=/tmp/ ;; *) shown=$root/tmp/ ;; esac
  printf %s "$shown" >"$results/tmpdir"
}

# Records the runs of one archive's program in one root and holds them to
# their column of verdicts.
check_archive_in_root() {
  local name=nspr-largefile-check-$version-$triplet results=$work/results/$suite-$arch-$triplet
  local nspr glibc cases=("version --version" "quick --quick" "quick-all --quick --all"
    "report --quick --all --format=json")
  glibc=$(version_in "$root" libc6)
  nspr=$(version_in "$root" libnspr4)
  if ! at_least "$glibc" "$minimum"; then
    skip "$suite $arch $triplet: it needs glibc $minimum, the root has $glibc"
    return
  fi
  tar -xzf "dist/$name.tar.gz" -C "$work" || { fail "$suite $arch: cannot unpack $name"; return; }
  program=$work/$name/nspr-largefile-check
  record_runs

  # The library the program names must be the root's NSPR, however the
  # root's loader spells its path (under qemu-user, from this machine's /).
  local library
  library=$(sed -n 's/^nspr-largefile-check [^ ]* (NSPR [^,]*, \(.*\))$/\1/p' "$results/version.out")
  if [ -z "$library" ] ||
     [ "$(cd "$root" && realpath -m "./${library#"$root"}")" != \
       "$(cd "$root" && realpath "./usr/lib/$(dpkg-architecture -a "$arch" -qDEB_HOST_MULTIARCH 2>/dev/null)/libnspr4.so")" ]; then
    fail "$suite $arch $triplet: --version does not name the root's NSPR: $(cat "$results/version.out" "$results/version.err")"
    return
  fi
  printf %s "$library" >"$results/library"
  local out
  out=$("$host_build/tests/check_run_tests" --calls="$column" --nspr=large_files \
    --nspr-version="$nspr" --recorded="$results" --gtest_filter='RecordedRun.*' 2>&1)
  if [ $? -ne 0 ] || ! grep -q '^\[  PASSED  \]' <<<"$out"; then
    fail "$suite $arch $triplet (NSPR $nspr, glibc $glibc):"
    echo "$out" | grep -v '^\[ \|^$'
    return
  fi
  # The package's autopkgtest takes these lines too.
  out=$(debian/tests/quick-checks --match "$results/quick-all.out" "$(cat "$results/quick-all.status")") ||
    { fail "$suite $arch $triplet: the autopkgtest's rule: $out"; return; }
  cp "$results/report.out" "$reports/root-$suite-$triplet.json" || { fail "$suite $arch $triplet: no report"; return; }
  echo "ok   $suite $arch $triplet: NSPR $nspr, glibc $glibc, ${#cases[@]} runs as $column"
  passed=$((passed + 1))
}

check_root() {
  local tarball
  tarball=$(scripts/make-root "$suite" "$arch" "$(variant "$arch")" "$(runtime_packages "$arch")") ||
    { fail "$suite $arch: no root"; return; }
  root=$work/$suite-$arch
  mkdir "$root" && "${sudo[@]}" tar -xf "$tarball" -C "$root" && "${sudo[@]}" scripts/relink-root "$root" ||
    { fail "$suite $arch: cannot unpack its root"; return; }
  "${sudo[@]}" mkdir -p "$root/usr/local/bin"
  "${sudo[@]}" chmod 1777 "$root/tmp"
  local found=0
  while IFS='|' read -r triplet _ _ minimum _; do
    [ -n "$minimum" ] || continue
    [ "$(dpkg-architecture -t "$triplet" -qDEB_HOST_ARCH 2>/dev/null)" = "$arch" ] || continue
    found=1
    check_archive_in_root
  done < <(scripts/build-dist --table)
  [ $found = 1 ] || fail "$suite $arch: no release archive of that architecture"
  "${sudo[@]}" rm -rf "$root"
}

while IFS='|' read -r suite arch column; do
  check_root
done <<<"$roots"

# A root cached from older inputs is remade, and the old one removed.
stale_root_is_remade() {
  local cache=$work/cache old made
  mkdir -p "$cache/nspr-largefile-check"
  made=$(scripts/make-root bullseye armhf extract "$(runtime_packages armhf)") || return 1
  old=$cache/nspr-largefile-check/$(basename "${made%-*}")-0000000000000000.tar.zst
  cp "$made" "$old"
  made=$(XDG_CACHE_HOME=$cache scripts/make-root bullseye armhf extract "$(runtime_packages armhf)") &&
    [ "$made" != "$old" ] && [ ! -e "$old" ] && tar -tf "$made" >"$work/listed" &&
    grep -q '^\./usr/share/doc/libnspr4/' "$work/listed"
}
if stale_root_is_remade; then
  echo "ok   a root made from older inputs is remade"
  passed=$((passed + 1))
else
  fail "a root made from older inputs was not remade"
fi

# `make deb` in a fresh Debian 12 root that holds only what a newcomer has
# (make, git, ca-certificates): its build dependencies come from
# debian/control, lintian passes its package, and the package links the C++
# runtime shared.
deb_builds_in_a_fresh_root() {
  local tarball root=$work/fresh-bookworm deb
  tarball=$(scripts/make-root bookworm amd64 apt make,git,ca-certificates) || return 1
  mkdir -p "$root" && "${sudo[@]}" tar -xf "$tarball" -C "$root" || return 1
  "${sudo[@]}" scripts/copy-tree "$root/src/tree"
  scripts/in-root "$root" sh -c 'cd /src/tree && make deb' >"$work/fresh-deb.log" 2>&1 ||
    { tail -n 20 "$work/fresh-deb.log"; return 1; }
  deb=$root/src/tree/dist/nspr-largefile-check_$(dpkg-parsechangelog -S Version)_amd64.deb
  [ -f "$deb" ] || { echo "no $deb"; return 1; }
  dpkg-deb -x "$deb" "$work/fresh-deb" || return 1
  # (grep -q would stop reading early, and pipefail take objdump's SIGPIPE.)
  objdump -p "$work/fresh-deb/usr/bin/nspr-largefile-check" | grep 'NEEDED *libstdc++\.so\.6' >/dev/null ||
    { echo "the package's program does not link libstdc++.so.6"; return 1; }
  "${sudo[@]}" rm -rf "$root"
}
if deb_builds_in_a_fresh_root; then
  echo "ok   make deb in a fresh Debian 12 root"
  passed=$((passed + 1))
else
  fail "make deb in a fresh Debian 12 root"
fi

echo "roots: $passed passed, $failures failed, $skipped skipped"
[ $failures -eq 0 ]
