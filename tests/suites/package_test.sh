#!/usr/bin/env bash
# The Debian packages as a user meets them, each in a throwaway root of the
# release it is built for (targets.txt), never on the machine itself: the
# package links the C++ runtime shared and ships its README and schema,
# installs with apt (one of another architecture with that architecture's
# NSPR), its program runs from PATH (under the root's own qemu-user where
# this machine cannot run it) against the root's NSPR and passes --quick, its
# manual page is found, and removing it leaves nothing behind: neither its
# files nor the other architecture's libraries it pulled in. The package of
# this machine's architecture also passes its autopkgtest (debian/tests) in
# the root. Each package has a root of its own, and all are tested side by
# side. The machine's packages are left as they were: the package
# itself, installed here or not, and every foreign architecture's; a copy
# installed here before the test is also shown to stay through a second run.
# Usage: tests/suites/package_test.sh PACKAGE.deb...
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
name=nspr-largefile-check
native=$(dpkg --print-architecture)

"$top/scripts/install-deps" dpkg-dev binutils
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
fail() { echo "package test: $*" >&2; exit 1; }

# shellcheck disable=SC1091
release=$(. /etc/os-release && echo "$VERSION_CODENAME")
# The Debian release a package of architecture $1 is built for (targets.txt).
suite_of() {
  local suite
  suite=$("$top/scripts/targets" rows deb "arch=$1" deb!=- deb!=host)
  echo "${suite:-$release}"
}
debs=()
for deb in "$@"; do debs+=("$(realpath "$deb")"); done

# What the machine has of the package and of every foreign architecture.
machine_packages() {
  dpkg-query -W -f='${db:Status-Status} ${Package}:${Architecture} ${Version}\n' |
    awk -v name="$name" -v native="$native" \
      '$1 == "installed" && (index($2, name ":") == 1 || $2 !~ (":(" native "|all)$"))' | sort
}
machine_before=$(machine_packages)

# Each test runs in a root unpacked once for the packages of its release,
# through a layer of its own (scripts/in-root --layer): $root and $layer.
roots=$(mktemp -d "${TMPDIR:-/var/tmp}/nspr-largefile-package.XXXXXX")
root="" layer=""
installed_here=""
apt_here=("$top/scripts/apt-get-locked" -q -y)
cleanup() {
  [ -z "$layer" ] || "${sudo[@]}" rm -rf "$layer"
  [ -z "$installed_here" ] || "${apt_here[@]}" remove "$name" >/dev/null || true
}
logs=""
trap 'cleanup; [ -z "$logs" ] || rm -rf "$logs"; "${sudo[@]}" rm -rf "$roots"' EXIT
# Stopped (by make test's timeout, say), it ends through its EXIT trap.
trap 'exit 143' INT TERM
in_root() { "$top/scripts/in-root" --layer "$layer" "$root" "$@"; }
# What the test wrote into the root, or left there: in its layer.
in_layer() { echo "$layer/upper$1"; }
apt_in_root=(in_root env DEBIAN_FRONTEND=noninteractive apt-get -q -y -o Dpkg::Use-Pty=0)

# The root of release $1 for the packages that follow: this machine's
# architecture with theirs as foreign ones, man-db, autopkgtest and, where
# a package's program needs it, qemu-user. It is unpacked once, and its
# path printed.
shared_root() {
  local suite=$1 architectures=$native packages=man-db,autopkgtest deb arch dir
  shift
  for deb; do
    arch=$(dpkg-deb -f "$deb" Architecture)
    [[ ",$architectures," == *",$arch,"* ]] || architectures+=,$arch
    [ -n "$(runner_for "$arch")" ] || continue
    [[ $packages == *qemu-user* ]] || packages+=,qemu-user
  done
  dir=$roots/$suite-${architectures//,/-}
  if [ ! -d "$dir" ]; then
    mkdir "$dir"
    "${sudo[@]}" tar -xf "$("$top/scripts/make-root" "$suite" "$architectures" apt "$packages")" -C "$dir"
  fi
  echo "$dir"
}

# A fresh layer over the root of release $1 for the package $2, the root
# that the packages after a "--" share (the package alone when there is
# none). Only the package's architecture stays foreign, so that apt reads
# no other architecture's lists.
open_root() {
  local suite=$1 deb=$2 other wanted
  shift 2
  [ $# -eq 0 ] || shift
  root=$(shared_root "$suite" "${@:-$deb}")
  [ -z "$layer" ] || "${sudo[@]}" rm -rf "$layer"
  layer=$(mktemp -d "$roots/layer.XXXXXX")
  wanted=$(dpkg-deb -f "$deb" Architecture)
  for other in $(in_root dpkg --print-foreign-architectures); do
    [ "$other" = "$wanted" ] || in_root dpkg --remove-architecture "$other"
  done
  "${apt_in_root[@]}" update >/dev/null
}

# The packages of architecture $1 installed in the root, one per line.
packages_of() {
  in_root dpkg-query -W -f='${db:Status-Status} ${Package}:${Architecture}\n' |
    sed -n "s/^installed \(.*:$1\)\$/\1/p" | sort
}
# How the root runs a program of architecture $1: itself, or under qemu-user.
runner_for() {
  case $1 in
    "$native" | i386) ;;
    *) echo "$("$top/scripts/targets" rows emulator "arch=$1" deb!=-) -L /" ;;
  esac
}

# The package's own contents, before it is installed anywhere.
check_contents() {
  local deb=$1 arch=$2 unpacked needed
  unpacked=$layer/unpacked
  "${sudo[@]}" rm -rf "$unpacked"
  dpkg-deb -x "$deb" "$unpacked"
  needed=$(objdump -p "$unpacked/usr/bin/$name" | awk '/NEEDED/ { print $2 }')
  grep -qx 'libstdc++.so.6' <<<"$needed" ||
    fail "$arch: the program needs no shared libstdc++.so.6: $(echo $needed)"
  [[ $(dpkg-deb -f "$deb" Depends) == *libstdc++6* ]] ||
    fail "$arch: Depends names no libstdc++6: $(dpkg-deb -f "$deb" Depends)"
  for f in usr/share/doc/$name/README.md.gz usr/share/$name/report.schema.json usr/share/$name/known-failures.txt \
           usr/share/man/man1/$name.1.gz usr/bin/nspr-largefile-matrix \
           usr/share/man/man1/nspr-largefile-matrix.1.gz; do
    [ -f "$unpacked/$f" ] || fail "$arch: the package lacks /$f"
  done
  "${sudo[@]}" rm -rf "$unpacked"
}

check_package() {
  local deb=$1 arch before pulled_in files version out multiarch runner
  arch=$(dpkg-deb -f "$deb" Architecture)
  check_contents "$deb" "$arch"
  before=$(packages_of "$arch")
  "${apt_in_root[@]}" install "$deb" >/dev/null
  mapfile -t pulled_in < <(comm -13 <(echo "$before") <(packages_of "$arch") | grep -v "^$name:")
  runner=$(runner_for "$arch")
  files=$(in_root dpkg -L "$name")
  [ "$(in_root sh -c "command -v $name")" = /usr/bin/$name ] || fail "$name is not on PATH"
  version=$(dpkg-deb -f "$deb" Version)
  # shellcheck disable=SC2086 # the runner's words
  out=$(in_root $runner /usr/bin/$name --version | head -n 1)
  multiarch=$(dpkg-architecture -a "$arch" -qDEB_HOST_MULTIARCH 2>/dev/null)
  case $out in
    "$name $version (NSPR "*", /usr/lib/$multiarch/libnspr4.so)" | \
    "$name $version (NSPR "*", /lib/$multiarch/libnspr4.so)") ;;
    *) fail "$arch: --version says '$out', the package is $version for $arch" ;;
  esac
  # shellcheck disable=SC2086
  out=$(in_root $runner /usr/bin/$name --quick) || fail "$arch: --quick failed: $out"
  [ -z "$out" ] || fail "$arch: --quick said: $out"
  [ "$(in_root man -w "$name")" = /usr/share/man/man1/$name.1.gz ] || fail "no manual page"
  # shellcheck disable=SC2086
  out=$(in_root $runner /usr/bin/nspr-largefile-matrix --version)
  [ "$out" = "nspr-largefile-matrix ${version%-*}" ] || fail "$arch: the matrix says '$out'"

  in_root dpkg -r "$name" >/dev/null
  [ "$(in_root dpkg-query -W -f='${db:Status-Status}' "$name" 2>/dev/null)" != installed ] ||
    fail "$name is still installed"
  for f in $files; do
    [ -d "$(in_layer "$f")" ] || [ ! -e "$(in_layer "$f")" ] || fail "$f is left behind"
  done
  if [ ${#pulled_in[@]} -gt 0 ]; then
    "${apt_in_root[@]}" --allow-remove-essential purge "${pulled_in[@]}" >/dev/null 2>&1
    [ -z "$(comm -12 <(printf '%s\n' "${pulled_in[@]}" | sort) <(packages_of "$arch"))" ] ||
      fail "$arch: what it pulled in is still installed"
  fi
  echo "package test: $(basename "$deb") passed in a $2 root${pulled_in:+ (it pulled in ${pulled_in[*]}, now removed)}"
}

autopkgtest_passes() {
  local deb=$1 source=/tmp/autopkgtest-source
  "${sudo[@]}" mkdir -p "$(in_layer "$source")"
  "${sudo[@]}" cp -r "$top/debian" "$(in_layer "$source")/"
  if ! in_root autopkgtest --quiet --output-dir /tmp/autopkgtest-out "$deb" "$source" -- null \
      >"$layer/autopkgtest.log" 2>&1; then
    tail -n 30 "$layer/autopkgtest.log" >&2
    fail "the autopkgtest of $(basename "$deb") failed"
  fi
  # Its JSON report is left for a fleet's matrix.
  in_root sh -c 'nspr-largefile-matrix --fail-on-new /tmp/autopkgtest-out/artifacts/*.json' \
    >"$layer/matrix.out" 2>&1 ||
    { cat "$layer/matrix.out" >&2; fail "the autopkgtest of $(basename "$deb") left no report the matrix takes"; }
  in_root dpkg -r "$name" >/dev/null
  echo "package test: the autopkgtest of $(basename "$deb") passed"
}

# The packages of the release of the package $1: those that share its root.
release_mates() {
  local suite deb
  suite=$(suite_of "$(dpkg-deb -f "$1" Architecture)")
  for deb in "${debs[@]}"; do
    [ "$(suite_of "$(dpkg-deb -f "$deb" Architecture)")" != "$suite" ] || echo "$deb"
  done
}

# One package's checks, and the native one's autopkgtest, in a root of its
# own, unpacked from the root its release's packages share.
test_package() {
  local deb=$1 mates
  mapfile -t mates < <(release_mates "$deb")
  trap cleanup EXIT
  open_root "$(suite_of "$(dpkg-deb -f "$deb" Architecture)")" "$deb" -- "${mates[@]}"
  check_package "$deb" "$(suite_of "$(dpkg-deb -f "$deb" Architecture)")"
  [ "$(dpkg-deb -f "$deb" Architecture)" != "$native" ] || autopkgtest_passes "$deb"
}

# Every package side by side, each with its output kept until it ends; the
# roots they share are unpacked first.
for deb in "${debs[@]}"; do
  mapfile -t mates < <(release_mates "$deb")
  shared_root "$(suite_of "$(dpkg-deb -f "$deb" Architecture)")" "${mates[@]}" >/dev/null
done
logs=$(mktemp -d)
pids=()
for deb in "${debs[@]}"; do
  (test_package "$deb") >"$logs/$(basename "$deb").log" 2>&1 & pids+=($!)
done
failed=0
for i in "${!debs[@]}"; do
  wait "${pids[$i]}" || failed=1
  cat "$logs/$(basename "${debs[$i]}").log"
done
[ $failed = 0 ] || fail "not every package passed"
[ "$(machine_packages)" = "$machine_before" ] ||
  fail "the machine's packages changed: $(diff <(echo "$machine_before") <(machine_packages))"

# With the package installed here, the test still runs in its root and
# leaves the machine's copy as it was. (Where it was installed before, the
# runs above have shown that already.)
status_here() { dpkg-query -W -f='${db:Status-Status} ${Version}' "$name" 2>/dev/null || true; }
case $(status_here) in installed*) exit 0 ;; esac
for deb in "${debs[@]}"; do
  [ "$(dpkg-deb -f "$deb" Architecture)" = "$native" ] || continue
  installed_here=yes
  "${apt_here[@]}" install "$deb" >/dev/null
  here=$(status_here)
  open_root "$release" "$deb"
  check_package "$deb" "$release"
  [ "$(status_here)" = "$here" ] || fail "the package installed here is now: $(status_here)"
  echo "package test: the copy installed on this machine was left as it was"
done
