#!/usr/bin/env bash
# scripts/install-deps on a system without apt: it carries on when the tools
# are there and names what is missing when they are not. And on one with
# apt, two installs side by side, one of them adding an architecture: the
# second waits, for an apt that starts before an architecture is added and
# reads its lists after refuses them.
# Usage: install_deps_test.sh SCRIPTS_DIR
set -euo pipefail
scripts=$1
script=$scripts/install-deps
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

# Stand-ins for dpkg, dpkg-query and apt-get that keep dpkg's architectures
# in a file. dpkg holds a new architecture a moment before it is added, as a
# busy machine may; apt-get reads the architectures as it starts and again a
# moment later, and refuses a change in between, as apt does when the lists
# it reads were made for other architectures than it started with.
fake=$work/fake
mkdir -p "$fake/bin"
: >"$fake/architectures"
cat >"$fake/bin/dpkg" <<'DPKG'
#!/bin/sh
case $1 in
  --print-architecture) echo amd64 ;;
  --print-foreign-architectures) cat "$FAKE/architectures" ;;
  --add-architecture) echo "add-architecture $2" >>"$FAKE/calls"
                      sleep 2; echo "$2" >>"$FAKE/architectures" ;;
esac
DPKG
cat >"$fake/bin/dpkg-query" <<'QUERY'
#!/bin/sh
exit 1
QUERY
cat >"$fake/bin/apt-get" <<'APT'
#!/bin/sh
for word; do case $word in update | install) call=$word ;; esac; done
echo "apt-get $call" >>"$FAKE/calls"
started=$(cat "$FAKE/architectures")
sleep 1
if [ "$started" != "$(cat "$FAKE/architectures")" ]; then
  echo "E: The package cache was built for different architectures" >&2
  exit 100
fi
APT
printf '#!/bin/sh\nexec "$@"\n' >"$fake/bin/sudo"
chmod +x "$fake/bin"/*
side_by_side() {
  env PATH="$fake/bin:$PATH" FAKE="$fake" XDG_CACHE_HOME="$fake/cache" "$script" "$@"
}
side_by_side libc6:i386 >"$fake/first.log" 2>&1 &
first=$!
until grep -q add-architecture "$fake/calls" 2>/dev/null; do sleep 0.1; done
set +e
side_by_side dosfstools >"$fake/second.log" 2>&1
second=$?
wait $first
first=$?
set -e
if [ $first != 0 ] || [ $second != 0 ]; then
  echo "FAIL side_by_side: statuses $first and $second;" \
    "first: $(cat "$fake/first.log") second: $(cat "$fake/second.log")"
  failures=$((failures + 1))
elif ! grep -q "^Waiting for another set-up script" "$fake/second.log"; then
  echo "FAIL side_by_side: the second did not say it waits: $(cat "$fake/second.log")"
  failures=$((failures + 1))
elif [ "$(tr '\n' ' ' <"$fake/calls")" != \
       "add-architecture i386 apt-get update apt-get install apt-get update apt-get install " ]; then
  echo "FAIL side_by_side: the calls interleaved: $(tr '\n' ' ' <"$fake/calls")"
  failures=$((failures + 1))
else
  echo "ok   side_by_side"
fi
[ $failures -eq 0 ]
