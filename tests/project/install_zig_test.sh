#!/usr/bin/env bash
# install-zig runs nothing of a package whose tarball is not the one pinned:
# a copy of the script that pins another hash refuses the real tarball and
# installs nothing. The script as it stands installs Zig 0.11.0.
# Usage: install_zig_test.sh SCRIPTS_DIR
set -uo pipefail
scripts=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "install-zig test: $*"; exit 1; }

# (With what install-deps runs: the package lock and its apt-get.)
cp "$scripts/install-zig" "$scripts/install-deps" "$scripts/cache-dir" \
  "$scripts/with-package-lock" "$scripts/apt-get-locked" "$work/"
other=sha512-$(printf 'another tarball' | openssl dgst -sha512 -binary | openssl base64 -A)
sed -i "s|^integrity=.*|integrity=$other|" "$work/install-zig"
grep -q "^integrity=$other\$" "$work/install-zig" || fail "the copy pins no other hash"
if XDG_CACHE_HOME=$work/cache "$work/install-zig" x86_64-linux-musl >"$work/out" 2>"$work/err"; then
  fail "a tarball of another hash was taken"
fi
grep -q "is not the package pinned here" "$work/err" || fail "no reason given: $(cat "$work/err")"
[ ! -e "$work/cache/nspr-largefile-check/zig-0.11.0" ] || fail "something was installed"

wrappers=$("$scripts/install-zig" x86_64-linux-musl) || fail "the pinned package was refused"
[ "$("$wrappers/../zig" version)" = 0.11.0 ] || fail "not Zig 0.11.0"
[ -x "$wrappers/x86_64-linux-musl-c++" ] || fail "no compiler wrapper"
echo "install-zig test: passed"
