#!/bin/sh
# Installs a build into a scratch DESTDIR and runs the installed program.
# Usage: install_test.sh BUILD_DIR DESTDIR VERSION
set -eu
build=$1 dest=$2 version=$3
rm -rf "$dest"
DESTDIR=$dest cmake --install "$build" --prefix /usr/local >/dev/null
test -f "$dest/usr/local/share/man/man1/nspr-largefile-check.1"
test -f "$dest/usr/local/share/man/man1/nspr-largefile-matrix.1"
test "$("$dest/usr/local/bin/nspr-largefile-matrix" --version)" = "nspr-largefile-matrix $version"
test -f "$dest/usr/local/share/nspr-largefile-check/report.schema.json"
out=$("$dest/usr/local/bin/nspr-largefile-check" --version | head -n 1)
case $out in
  "nspr-largefile-check $version (NSPR "[0-9]*")") echo "$out" ;;
  *) echo "unexpected version line: $out"; exit 1 ;;
esac
rm -rf "$dest"
