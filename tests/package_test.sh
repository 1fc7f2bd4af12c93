#!/usr/bin/env bash
# The Debian package as a user meets it: lintian finds nothing to warn of, it
# installs, the program runs from PATH, its manual page is found, and removing
# it leaves nothing behind.
# Usage: tests/package_test.sh PACKAGE.deb
set -euo pipefail
deb=$1
name=nspr-largefile-check

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
installed() { [ "$(dpkg-query -W -f='${db:Status-Status}' "$name" 2>/dev/null)" = installed ]; }
fail() { echo "package test: $*" >&2; exit 1; }

lintian --fail-on error,warning "$deb" || fail "lintian found faults in $deb"
if installed; then
  echo "package test: $name is installed here already; not touching it"
  exit 0
fi

"${sudo[@]}" dpkg -i "$deb" >/dev/null
trap 'installed && "${sudo[@]}" dpkg -r "$name" >/dev/null' EXIT
files=$(dpkg -L "$name")
[ "$(command -v "$name")" = /usr/bin/$name ] || fail "$name is not on PATH"
version=$(dpkg-query -W -f='${Version}' "$name")
out=$("$name" --version)
case $out in
  "$name $version (NSPR "*")") ;;
  *) fail "--version says '$out', the package is $version" ;;
esac
[ "$(man -w "$name")" = /usr/share/man/man1/$name.1.gz ] || fail "no manual page"

"${sudo[@]}" dpkg -r "$name" >/dev/null
! installed || fail "$name is still installed"
for f in $files; do
  [ -d "$f" ] || [ ! -e "$f" ] || fail "$f is left behind"
done
echo "package test: $deb passed"
