#!/bin/sh
# The program carries its C++ runtime: it needs no shared C++ or compiler
# runtime library (ELF or PE), and a program built with libc++ holds nothing
# of libstdc++.
# Usage: runtime_test.sh OBJDUMP NM PROGRAM [libc++]
set -eu
objdump=$1 nm=$2 program=$3 runtime=${4:-}
needed=$("$objdump" -p "$program" | awk '/NEEDED|DLL Name:/ { print $NF }')
echo "$program needs:" $needed
if printf '%s\n' "$needed" | grep -E 'libstdc\+\+|libc\+\+|libgcc|libwinpthread'; then
  echo "a shared C++ or compiler runtime is needed"
  exit 1
fi
if [ "$runtime" = libc++ ]; then
  if "$nm" -C "$program" | grep -E 'std::__cxx11|__gnu_cxx|GLIBCXX' | head -n 5 | grep .; then
    echo "libstdc++ is in a program built with libc++"
    exit 1
  fi
  "$nm" -C "$program" | grep -q 'std::__1::' || { echo "no libc++ in it"; exit 1; }
fi
