#!/usr/bin/env bash
# The Debian packages as a user meets them: lintian finds nothing to warn of,
# each installs (one of another architecture with that architecture's NSPR),
# the program runs from PATH (under qemu-user where this machine cannot run
# it) against the installed NSPR and passes --quick, its manual page is
# found, and removing it leaves nothing behind: neither its files nor the
# other architecture's libraries it pulled in. The package of this machine's
# architecture also passes its autopkgtest (debian/tests), run here. A
# package whose libraries cannot sit beside this machine's (its libc6 is of
# another version than the native one, which Multi-Arch forbids) is
# unpacked into a root of this machine's release instead, and run there.
# Usage: tests/package_test.sh PACKAGE.deb...
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
name=nspr-largefile-check
native=$(dpkg --print-architecture)

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -q -y -o DPkg::Lock::Timeout=600)
installed() { [ "$(dpkg-query -W -f='${db:Status-Status}' "$name" 2>/dev/null)" = installed ]; }
fail() { echo "package test: $*" >&2; exit 1; }
# The packages of architecture $1 that are installed, one per line.
packages_of() {
  dpkg-query -W -f='${db:Status-Status} ${Package}:${Architecture}\n' |
    sed -n "s/^installed \(.*:$1\)\$/\1/p" | sort
}

# qemu-user's program for a Debian architecture.
qemu_for() { echo "qemu-$(dpkg-architecture -a "$1" -qDEB_HOST_GNU_CPU 2>/dev/null)"; }

# What the package pulled in of its architecture; kept set while it is in.
pulled_in=()
remove_package() {
  ! installed || "${sudo[@]}" dpkg -r "$name" >/dev/null
  if [ ${#pulled_in[@]} -gt 0 ]; then
    "${apt[@]}" --allow-remove-essential purge "${pulled_in[@]}" >/dev/null
    pulled_in=()
  fi
}
trap remove_package EXIT

check_package() {
  local deb=$1 arch before runner=() files version out multiarch
  arch=$(dpkg-deb -f "$deb" Architecture)
  lintian --fail-on error,warning "$deb" || fail "lintian found faults in $deb"
  if installed; then
    echo "package test: $name is installed here already; not touching it"
    return
  fi
  if [ "$arch" = "$native" ]; then
    "${sudo[@]}" dpkg -i "$deb" >/dev/null
  elif ! out=$("${apt[@]}" --simulate install "$(realpath "$deb")" 2>&1); then
    echo "package test: $arch: not installable beside this machine's libraries:"
    grep -E '^ |^E:' <<<"$out" | head -n 5
    check_in_root "$deb" "$arch"
    return
  else
    before=$(packages_of "$arch")
    "${apt[@]}" install "$(realpath "$deb")" >/dev/null
    mapfile -t pulled_in < <(comm -13 <(echo "$before") <(packages_of "$arch") | grep -v "^$name:")
    case $arch in
      i386) ;;
      *) runner=("$(qemu_for "$arch")" -L /) ;;
    esac
  fi
  files=$(dpkg -L "$name")
  [ "$(command -v "$name")" = /usr/bin/$name ] || fail "$name is not on PATH"
  version=$(dpkg-query -W -f='${Version}' "$name")
  out=$("${runner[@]}" /usr/bin/$name --version)
  multiarch=$(dpkg-architecture -a "$arch" -qDEB_HOST_MULTIARCH 2>/dev/null)
  case $out in
    "$name $version (NSPR "*", /usr/lib/$multiarch/libnspr4.so)" | \
    "$name $version (NSPR "*", /lib/$multiarch/libnspr4.so)") ;;
    *) fail "$arch: --version says '$out', the package is $version for $arch" ;;
  esac
  out=$("${runner[@]}" /usr/bin/$name --quick) || fail "$arch: --quick failed: $out"
  [ -z "$out" ] || fail "$arch: --quick said: $out"
  [ "$(man -w "$name")" = /usr/share/man/man1/$name.1.gz ] || fail "no manual page"

  local left
  left=("${pulled_in[@]}")
  remove_package
  ! installed || fail "$name is still installed"
  for f in $files; do
    [ -d "$f" ] || [ ! -e "$f" ] || fail "$f is left behind"
  done
  if [ ${#left[@]} -gt 0 ]; then
    [ -z "$(comm -12 <(printf '%s\n' "${left[@]}" | sort) <(packages_of "$arch"))" ] ||
      fail "$arch: what it pulled in is still installed"
  fi
  echo "package test: $deb passed${left:+ (it pulled in ${left[*]}, now removed)}"
}

# The package's files, unpacked into a root of this machine's release with
# the NSPR of the package's architecture, and run there under qemu-user.
check_in_root() (
  deb=$1 arch=$2
  # shellcheck disable=SC1091
  release=$(. /etc/os-release && echo "$VERSION_CODENAME")
  root=$(mktemp -d)
  trap '"${sudo[@]}" rm -rf "$root"' EXIT
  "${sudo[@]}" tar -xf "$("$top/scripts/make-root" "$release" "$arch" extract \
    libnspr4,libstdc++6,base-files)" -C "$root"
  "${sudo[@]}" dpkg-deb -x "$deb" "$root"
  run=(env TMPDIR="$root/tmp" "$(qemu_for "$arch")" -L "$root" "$root/usr/bin/$name")
  out=$("${run[@]}" --version)
  case $out in
    "$name $(dpkg-deb -f "$deb" Version) (NSPR "*) ;;
    *) fail "$arch: --version says '$out'" ;;
  esac
  out=$("${run[@]}" --quick) && [ -z "$out" ] || fail "$arch: --quick said: $out"
  [ -f "$root/usr/share/man/man1/$name.1.gz" ] || fail "$arch: no manual page"
  echo "package test: $deb passed in a $release root"
)

autopkgtest_passes() {
  local deb=$1 work
  work=$(mktemp -d)
  mkdir "$work/source"
  cp -r "$top/debian" "$work/source/"
  if ! autopkgtest --quiet "$deb" "$work/source" -- null >"$work/log" 2>&1; then
    tail -n 30 "$work/log" >&2
    rm -rf "$work"
    fail "the autopkgtest of $deb failed"
  fi
  rm -rf "$work"
  remove_package
  echo "package test: the autopkgtest of $deb passed"
}

for deb in "$@"; do
  check_package "$deb"
done
for deb in "$@"; do
  [ "$(dpkg-deb -f "$deb" Architecture)" != "$native" ] || installed || autopkgtest_passes "$deb"
done
