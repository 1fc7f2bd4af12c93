#!/usr/bin/env bash
# scripts/install-deps on a system without apt: it carries on when the tools
# are there and names what is missing when they are not.
# Usage: install_deps_test.sh SCRIPT
set -euo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A PATH of the given host commands alone: no apt-get, no dpkg-query.
path_of() {
  local bin=$work/bin-$1
  shift
  mkdir -p "$bin"
  for c in bash "$@"; do ln -s "$(command -v "$c")" "$bin/$c"; done
  echo "$bin"
}

failures=0
# name | commands on PATH | pkg-config's search path | status | text in the message
while IFS='|' read -r name commands pc_dir status text; do
  bin=$(path_of "$name" $commands)
  set +e
  out=$(env PATH="$bin" ${pc_dir:+PKG_CONFIG_LIBDIR=$pc_dir} bash "$script" cmake libnspr4-dev 2>&1)
  got=$?
  set -e
  if [ "$got" != "$status" ] || ! grep -qF -- "$text" <<<"$out"; then
    echo "FAIL $name: status $got (expected $status), output: $out"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
done <<CASES
all_there|g++ cmake pkg-config||0|
no_cmake|g++ pkg-config||1|no apt-get here to install with, and missing: CMake.
no_compiler|cmake pkg-config||1|a C++ compiler
no_nspr|g++ cmake pkg-config|$work/none|1|NSPR (pkg-config nspr)
names_the_usual_packages|g++ pkg-config||1|brew install nspr cmake googletest
CASES
[ $failures -eq 0 ]
