#!/usr/bin/env bash
# The armhf program under a real 32-bit ARM kernel, booted with
# qemu-system-arm, where qemu-user would run its system calls on this
# machine's 64-bit kernel. The guest runs the plan below with Debian's armhf
# NSPR and with NSPR built without large files, on an ext4 disk seeded with a
# complete (sparse) test file, and brings the outputs back on a second disk.
# The host runner then holds them to the same verdict table as every other
# build. A guest that does not reach its end mark fails, with what its
# console showed; so does this script's own check of that rule.
# Usage: tests/kernel_armhf_test.sh ARMHF_BUILD HOST_BUILD
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
armhf_build=$(cd "$1" && pwd)
host_build=$(cd "$2" && pwd)

# Each NSPR's folder in the guest, its kind in the package's autopkgtest
# (debian/tests/quick-checks), or - where it has none, and the host runner's
# words for it.
nsprs=(
  "debian 32 --calls=debian_32bit --nspr=large_files"
  "nolfs - --calls=no_large_files_armhf --nspr=open_refused"
)
cases=(
  "version --version"
  "quick --quick"
  "quick-all --quick --all"
  "full"
)
results_sectors=131072  # 64 MiB

"$top/scripts/install-deps" qemu-system-arm e2fsprogs python3 || exit 1
guest=$("$top/scripts/fetch-armhf-guest") || exit 1
nolfs=$("$top/scripts/build-nspr" arm-linux-gnueabihf CFLAGS=-D_PR_NO_LARGE_FILES) || exit 1

work=$(mktemp -d "${TMPDIR:-/var/tmp}/nspr-largefile-kernel.XXXXXX")
trap '[ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT

# The initramfs: busybox and the runtime, the modules, /init and its plan, and
# the program beside each NSPR.
stage_initramfs() {
  local stage=$work/stage nspr
  rm -rf "$stage"
  cp -a "$guest/root" "$stage"
  cp -a "$guest/modules" "$stage/modules"
  cp "$top/tests/kernel_guest_init" "$stage/init"
  mkdir -p "$stage/proc" "$stage/sys" "$stage/mnt" "$stage/debian" "$stage/nolfs"
  cp "$armhf_build/nspr-largefile-check" "$armhf_build"/lib*.so "$stage/debian/"
  cp "$armhf_build/nspr-largefile-check" "$nolfs"/lib/lib*.so "$stage/nolfs/"
}

# The plan: every case with every NSPR.
write_plan() {
  local n c
  for n in "${nsprs[@]}"; do
    for c in "${cases[@]}"; do
      set -- $c
      echo "${n%% *}/$1 ${n%% *} ${*:2}"
    done
  done
}

# The test disk: ext4, holding the complete test file in /tmp.
make_test_disk() {
  mkdir -p "$work/seed/tmp"
  "$host_build/tests/sparse_test_file" "$work/seed/tmp/testlargefile.txt" &&
    mkfs.ext4 -q -F -L check -d "$work/seed" "$work/test.img" 16G
}

# Boots the guest on the plan in the initramfs, with the kernel options given;
# its outputs land in $work/results. Fails unless the end mark came.
boot_guest() {
  rm -rf "$work/results" && mkdir "$work/results"
  rm -f "$work/results.img" && truncate -s $((results_sectors * 512)) "$work/results.img"
  timeout 300 qemu-system-arm -M virt -cpu cortex-a15 -m 1024 -smp 1 \
    -nodefaults -nic none -nographic -no-reboot -serial "file:$work/console" \
    -kernel "$guest/vmlinuz" -initrd "$work/initrd" \
    -append "console=ttyAMA0 panic=-1 quiet results_sectors=$results_sectors $*" \
    -drive "file=$work/test.img,format=raw,if=none,id=test,snapshot=on" \
    -device virtio-blk-device,drive=test \
    -drive "file=$work/results.img,format=raw,if=none,id=results" \
    -device virtio-blk-device,drive=results
  local status=$?
  if ! grep -q '^nspr-largefile-check guest: all cases run' "$work/console"; then
    echo "the guest did not finish (qemu's status $status); its console ended:"
    tail -n 30 "$work/console"
    return 1
  fi
  tar -xf "$work/results.img" -C "$work/results"
}

failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

stage_initramfs && make_test_disk || exit 1
write_plan >"$work/stage/plan"
"$top/tests/newc_archive.py" "$work/stage" "$work/initrd" || exit 1
if boot_guest; then
  # What ran is a 32-bit ARM kernel, on the ext4 disk.
  machine=$(cat "$work/results/machine")
  file_system=$(cat "$work/results/file_system")
  [ "$machine" = armv7l ] || fail "the guest's machine is $machine, not armv7l"
  [ "$file_system" = ext4 ] || fail "the test disk is $file_system, not ext4"
  for n in "${nsprs[@]}"; do
    read -r folder kind words <<<"$n"
    recorded=$work/results/$folder
    printf /%s/libnspr4.so "$folder" >"$recorded/library"
    # shellcheck disable=SC2086 # the runner's words
    out=$("$host_build/tests/check_run_tests" $words \
      --recorded="$recorded" --gtest_filter='RecordedRun.*' 2>&1)
    if [ $? -ne 0 ] || ! grep -q '^\[  PASSED  \]' <<<"$out" || grep -q SKIPPED <<<"$out"; then
      fail "$folder NSPR under the kernel:"
      echo "$out"
    elif [ "$kind" != - ] && ! out=$("$top/debian/tests/quick-checks" --match "$kind" \
        "$recorded/quick-all.out" "$(cat "$recorded/quick-all.status")"); then
      fail "$folder NSPR under the kernel, by the autopkgtest's table: $out"
    else
      echo "ok $folder NSPR under a 32-bit ARM kernel: ${#cases[@]} cases as its verdict"
    fi
  done
else
  fail "the guest run"
fi

# A guest that powers off before its end mark must fail the run, whatever
# qemu's status says.
echo "version debian --version" >"$work/stage/plan"
"$top/tests/newc_archive.py" "$work/stage" "$work/initrd" || exit 1
if boot_guest stop_early=1 >/dev/null; then
  fail "a guest that stopped before its end mark passed"
else
  echo "ok a guest that stops before its end mark fails the run"
fi

[ $failures -eq 0 ] && echo "kernel-armhf: all passed" || echo "kernel-armhf: $failures failed"
[ $failures -eq 0 ]
