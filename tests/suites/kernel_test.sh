#!/usr/bin/env bash
# The programs under a real kernel of a row of kernels.txt, booted with
# qemu-system, where qemu-user or this machine's kernel would serve their
# system calls. The guest runs each of the row's runs (a program and an
# NSPR) on an ext4 disk seeded with a complete (sparse) test file, and on
# each of the row's own file systems, and brings the outputs back on a
# second disk. The host runner then holds them to the same verdict table as
# every other build: on ext4 and on the file systems that keep holes, the
# run's verdict; on those whose largest file is below 5 GiB, their limit on
# file size. A guest that does not reach its end mark fails, with what its
# console showed; so does this script's own check of that rule.
# Each run's report of --quick --all on ext4 is kept in REPORTS, for the
# matrix.
# Usage: tests/suites/kernel_test.sh KERNEL HOST_BUILD REPORTS
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
kernel=$1
host_build=$(cd "$2" && pwd)
mkdir -p "$3" && reports=$(cd "$3" && pwd) || exit 1

# The kernels' own file systems: the package that makes them, how an empty
# image is made (its path follows; "seeded" for one made from the folder
# that ext4's is), its size in MiB (each disk's size tells it apart in the
# guest), and what the runs give there: "verdict" (the run's own, as on
# ext4, for --quick), "limit BYTES" (the largest file it holds: --quick
# stops there, and so does a full run that completes a test file cut short
# there) or "read-only" (the full run on the complete test file is
# the run's verdict; --quick is refused). The shares are served by the
# guest's own kernel NFS server and Samba, from a Debian root on the ext4
# disk, each from a folder of its own holding a complete test file in tmp/,
# and mounted by the kernel's clients on loopback with the type and options
# given; "refused" is a share that cannot be mounted there at all (Debian
# 12's nfsd serves no NFSv2), and "written" one whose test file is cut short
# below 4 GiB: the first full run writes its last gigabyte through the
# client, and the probes read what it wrote; the verdicts are as on ext4.
file_system_table='iso9660|xorriso|seeded|5300|read-only
vfat|dosfstools mtools|mkfs.vfat -F 32|8193|limit 4294967295
minix|util-linux|mkfs.minix -3|4100|limit 2147483647
udf|udftools|mkudffs --media-type=hd|8194|verdict
f2fs|f2fs-tools|mkfs.f2fs -q|8195|verdict
jfs|jfsutils|mkfs.jfs -q|8196|verdict
nilfs2|nilfs-tools|mkfs.nilfs2 -q|8197|verdict
nfs3|-|share nfs vers=3|-|verdict
nfs4.2|-|share nfs4 vers=4.2|-|verdict
nfs2|-|share nfs vers=2|-|refused
cifs3.1.1|-|share cifs vers=3.1.1|-|written
cifs2.0|-|share cifs vers=2.0|-|verdict
cifs1.0|-|share cifs vers=1.0|-|verdict'
ext4_mib=16384
four_gib=4294967296 five_gib=5368709120 mebibyte=1048576
results_sectors=131072  # 64 MiB
row() { "$top/scripts/kernels" get "$kernel" "$1"; }
file_system() { grep "^$1|" <<<"$file_system_table" | cut -d'|' -f"$2"; }
is_share() { [[ $(file_system "$1" 3) == share\ * ]]; }

arch=$(row arch)
read -ra runs <<<"$(row runs)"
read -ra file_systems <<<"$(row file_systems | sed 's/^-$//')"
cases=(
  "version --version"
  "quick --quick"
  "quick-all --quick --all"
)
tools=(e2fsprogs python3)
for f in "${file_systems[@]}"; do
  [ "$(file_system "$f" 2)" = - ] && continue
  read -ra packages <<<"$(file_system "$f" 2)"
  tools+=("${packages[@]}")
done
"$top/scripts/install-deps" "${tools[@]}" || exit 1
guest=$("$top/scripts/fetch-guest" "$kernel") || exit 1
multiarch=$(dpkg-architecture -a "$arch" -qDEB_HOST_MULTIARCH 2>/dev/null)

work=$(mktemp -d "${TMPDIR:-/var/tmp}/nspr-largefile-kernel.XXXXXX")
trap '[ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT
# Stopped (by make test's timeout, say), it ends through its EXIT trap.
trap 'exit 143' INT TERM

# The folder of a build's program: build for the native one.
build_dir() { [ "$1" = native ] && echo "$host_build" || echo "$top/build-$1"; }

# The initramfs: busybox and the runtime, the modules, /init and its plan, and
# each run's program beside its NSPR.
stage_initramfs() {
  local stage=$work/stage r folder build nspr libs
  rm -rf "$stage"
  cp -a "$guest/root" "$stage"
  cp -a "$guest/modules" "$stage/modules"
  cp "$top/tests/guest/kernel_guest_init" "$stage/init"
  mkdir -p "$stage/proc" "$stage/sys"
  for r in "${runs[@]}"; do
    folder=${r%%=*}
    IFS=, read -r build nspr _ <<<"${r#*=}"
    case $nspr in
      build) libs=$(build_dir "$build") ;;
      system) libs=$guest/root/usr/lib/$multiarch ;;
      nolfs) libs=$("$top/scripts/build-nspr" "$("$top/scripts/targets" get "$build" triplet)" \
                 CFLAGS=-D_PR_NO_LARGE_FILES)/lib || return 1 ;;
    esac
    mkdir -p "$stage/$folder"
    cp "$(build_dir "$build")/nspr-largefile-check" "$libs"/lib{nspr4,plc4,plds4}.so "$stage/$folder/"
  done
}

# The plan: every case of every run on every disk and share; the complete
# test file lies in ext4's /tmp, where the full run is made, and in each
# share's.
write_plan() {
  local r f
  for r in "${runs[@]}"; do
    plan_of "${r%%=*}" ext4 /fs/ext4/tmp/ "${cases[@]}" "report --quick --all --format=json" full
    for f in "${file_systems[@]}"; do
      if [ "$(file_system "$f" 5)" = refused ]; then
        continue
      elif is_share "$f" || [ "$(file_system "$f" 3)" = seeded ]; then
        plan_of "${r%%=*}" "$f" "/fs/$f/tmp/" "${cases[@]}" full
      elif [[ $(file_system "$f" 5) == limit\ * ]]; then
        plan_of "${r%%=*}" "$f" "/fs/$f/" "${cases[@]}" full
      else
        plan_of "${r%%=*}" "$f" "/fs/$f/" "${cases[@]}"
      fi
    done
  done
}
# The plan's lines of run $1 on file system $2 with the temporary directory
# $3, one for each case after them.
plan_of() {
  local run=$1 f=$2 tmp=$3 c name args
  shift 3
  for c in "$@"; do
    read -r name args <<<"$c"
    echo "$run/$f/$name $run $tmp${args:+ $args}"
  done
}

# The test disks, and qemu's options and the kernel's for them: ext4 holding
# the complete test file in /tmp (and the shares' server root), and an empty
# one of each file system.
make_disks() {
  local f size
  mkdir -p "$work/seed/tmp"
  "$host_build/tests/sparse_test_file" "$work/seed/tmp/testlargefile.txt" &&
    seed_shares && seed_short_files && mkfs.ext4 -q -F -d "$work/seed" "$work/ext4.img" "${ext4_mib}M" || return 1
  disk_args=() disks=$((ext4_mib * 2048)):ext4
  add_disk ext4
  for f in "${file_systems[@]}"; do
    size=$(file_system "$f" 4)
    ! is_share "$f" || continue
    if [ "$(file_system "$f" 3)" = seeded ]; then
      # ISO 9660 level 3 holds a file of 5 GiB; the image is kept sparse. Its
      # tmp is a folder of its own: ext4's may be sticky, which it would lose.
      mkdir -p "$work/iso/tmp" && ln -f "$work/seed/tmp/testlargefile.txt" "$work/iso/tmp/" &&
        xorriso -as mkisofs -quiet -iso-level 3 -o - "$work/iso" 2>"$work/$f.log" |
        dd of="$work/$f.img" bs=1M conv=sparse status=none || { cat "$work/$f.log"; return 1; }
      truncate -s "${size}M" "$work/$f.img"
    else
      truncate -s "${size}M" "$work/$f.img"
      # shellcheck disable=SC2046 # the command's words
      $(file_system "$f" 3) "$work/$f.img" >"$work/$f.log" 2>&1 </dev/null ||
        { cat "$work/$f.log"; return 1; }
      if put_from_here "$f"; then
        mcopy -i "$work/$f.img" "$work/seed/short/$f/testlargefile.txt" ::/ >>"$work/$f.log" 2>&1 ||
          { cat "$work/$f.log"; return 1; }
      fi
    fi
    disks+=,$((size * 2048)):$f
    add_disk "$f"
  done
}
# For each file system with a limit below 5 GiB, a test file cut short at
# it, in ext4's short/FILE_SYSTEM/. FAT's image gets it here (mtools); the
# guest copies the others onto theirs, which only its kernel writes, from
# the list it is given. (FAT keeps no holes: the guest would write 4 GiB.)
put_from_here() { [ "$1" = vfat ]; }
seed_short_files() {
  local f limit
  : >"$work/stage/short"
  for f in "${file_systems[@]}"; do
    limit=$(file_system "$f" 5)
    [[ $limit == limit\ * ]] || continue
    limit=${limit#limit }
    mkdir -p "$work/seed/short/$f" &&
      "$host_build/tests/sparse_test_file" "$work/seed/short/$f/testlargefile.txt" "$limit" || return 1
    put_from_here "$f" || echo "$f $limit" >>"$work/stage/short"
  done
}

# Where the row has shares: Debian 12's NFS server and Samba unpacked into
# ext4's folder, each share's folder with its complete test file, the
# servers' configurations, and the initramfs's list of the mounts.
seed_shares() {
  local f type options fsid=0 smb_shares=()
  : >"$work/stage/shares"
  for f in "${file_systems[@]}"; do
    is_share "$f" || continue
    read -r _ type options <<<"$(file_system "$f" 3)"
    [ -s "$work/stage/shares" ] || unpack_server_root || return 1
    mkdir -p "$work/seed/srv/$f/tmp"
    if [ "$(file_system "$f" 5)" = written ]; then
      "$host_build/tests/sparse_test_file" "$work/seed/srv/$f/tmp/testlargefile.txt" $((four_gib - mebibyte))
    else
      cp --sparse=always "$work/seed/tmp/testlargefile.txt" "$work/seed/srv/$f/tmp/"
    fi
    case $type in
      nfs*)
        fsid=$((fsid + 1))
        echo "/srv/$f 127.0.0.1(rw,no_root_squash,no_subtree_check,fsid=$fsid)" >>"$work/seed/etc/exports"
        echo "$f $type 127.0.0.1:/srv/$f $options" >>"$work/stage/shares" ;;
      cifs)
        smb_shares+=("[$f]" "path = /srv/$f" "read only = no")
        echo "$f $type //127.0.0.1/$f $options,credentials=/smb/credentials" >>"$work/stage/shares" ;;
    esac
  done
  [ -s "$work/stage/shares" ] || return 0
  "$top/tests/suites/samba_conf" "$work/seed" 445 "${smb_shares[@]}" &&
    cp "$top/tests/guest/kernel_guest_serve" "$work/seed/serve"
}
unpack_server_root() {
  local root
  root=$("$top/scripts/make-root" bookworm "$arch" essential nfs-kernel-server,samba,cifs-utils,mount) &&
    tar -xf "$root" -C "$work/seed" --exclude='./dev/*' || return 1
  : >"$work/seed/etc/exports"
}
add_disk() {
  disk_args+=(-drive "file=$work/$1.img,format=raw,if=none,id=$1,snapshot=on"
    -device "$(row disk),drive=$1")
}

# Boots the guest on the plan in the initramfs, with the kernel options given;
# its outputs land in $work/results. Fails unless the end mark came.
boot_guest() {
  local qemu
  read -ra qemu <<<"$(row qemu)"
  rm -rf "$work/results" && mkdir "$work/results"
  rm -f "$work/results.img" && truncate -s $((results_sectors * 512)) "$work/results.img"
  timeout 600 "${qemu[@]}" -nodefaults -nic none -nographic -no-reboot \
    -serial "file:$work/console" -kernel "$guest/kernel" -initrd "$work/initrd" \
    -append "console=$(row console) panic=-1 quiet results_sectors=$results_sectors disks=$disks $*" \
    "${disk_args[@]}" \
    -drive "file=$work/results.img,format=raw,if=none,id=results" \
    -device "$(row disk),drive=results"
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

# The recorded runs of $1 (FOLDER/FILE_SYSTEM) held to the verdict table
# with the runner's words $2.
verdict_holds() {
  local recorded=$work/results/$1 out
  printf /%s/libnspr4.so "${1%%/*}" >"$recorded/library"
  # shellcheck disable=SC2086 # the runner's words
  out=$("$host_build/tests/check_run_tests" --gtest_filter='RecordedRun.*' $2 \
    --recorded="$recorded" 2>&1)
  if [ $? -ne 0 ] || ! grep -q '^\[  PASSED  \]' <<<"$out"; then
    echo "$out"
    return 1
  fi
}

# The runs of $1 (FOLDER/FILE_SYSTEM) on a file system mounted read-only:
# the full run is the verdict of the runner's words $2, and --quick is
# refused, naming the file system's state.
read_only_holds() {
  local recorded=$work/results/$1 c out
  out=$(verdict_holds "$1" "$2 --gtest_filter=RecordedRun.VersionNamesTheRecordedNspr:RecordedRun.RunOnACompleteFileIsItsBuildsVerdict") ||
    { echo "$out"; return 1; }
  for c in quick quick-all; do
    [ "$(cat "$recorded/$c.status")" = 255 ] && grep -q 'Read-only file system' "$recorded/$c.err" ||
      { echo "$c: status $(cat "$recorded/$c.status"), said: $(cat "$recorded/$c.out" "$recorded/$c.err")"; return 1; }
  done
}

# The runs of $1 (FOLDER/FILE_SYSTEM) stopped by the file system's largest
# file, $2 bytes: --quick before anything was made, and the full run, which
# completes the test file cut short there, at its first byte, said in the
# file system's words (what the probes report after it is the build's); the
# file is as long as before.
limit_holds() {
  local recorded=$work/results/$1 f=${1#*/} c line
  line="Error, a limit on file size keeps a scratch file in /fs/$f/ below $five_gib bytes: $f holds no file larger than $2 bytes"
  for c in quick quick-all; do
    [ "$(cat "$recorded/$c.status")" = 1 ] && [ "$(cat "$recorded/$c.err")" = "$line" ] ||
      { echo "$c: status $(cat "$recorded/$c.status"), said: $(cat "$recorded/$c.out" "$recorded/$c.err")"; return 1; }
  done
  line="Writing stopped at $2 bytes of $five_gib: $f holds no file larger than $2 bytes"
  [ "$(cat "$recorded/full.status")" = 1 ] && [ "$(head -n 1 "$recorded/full.err")" = "$line" ] ||
    { echo "full: status $(cat "$recorded/full.status"), said: $(cat "$recorded/full.err")"; return 1; }
  [ "$(cat "$work/results/$f.length")" = "$2" ] ||
    { echo "the test file on $f is $(cat "$work/results/$f.length") bytes long, not $2"; return 1; }
}

# The test file the first full run on share $1 completed: 5 GiB long.
written_holds() {
  [ "$(cat "$work/results/$1.length")" = "$five_gib" ] ||
    { echo "the test file on $1 is $(cat "$work/results/$1.length") bytes long"; return 1; }
}

# Whether the guest mounted $1 as the table asks: a disk as its file system,
# a share with its type and version, a refused share not at all.
mounted_as_asked() {
  local type options seen
  read -r _ type options <<<"$(file_system "$1" 3)"
  seen=$(grep "^$1 " "$work/results/file_systems" | cut -d' ' -f2-)
  if [ "$(file_system "$1" 5)" = refused ]; then
    [[ $seen == refused:* ]] && echo "ok $1 cannot be mounted under the $kernel kernel: ${seen#refused: }"
  elif is_share "$1"; then
    [[ $seen == "$type "* && ,${seen#* }, == *,$options,* ]]
  else
    [ "$seen" = "$1" ]
  fi
}

check_results() {
  local r folder words calls nspr_kind out f expected
  [ "$(cat "$work/results/machine")" = "$(row machine)" ] ||
    fail "the guest's machine is $(cat "$work/results/machine"), not $(row machine)"
  for f in ext4 "${file_systems[@]}"; do
    mounted_as_asked "$f" || fail "$f was not mounted as asked: $(tr '\n' ' ' <"$work/results/file_systems")"
  done
  for r in "${runs[@]}"; do
    folder=${r%%=*}
    IFS=, read -r _ _ calls nspr_kind <<<"${r#*=}"
    words="--calls=$calls --nspr=$nspr_kind"
    if ! out=$(verdict_holds "$folder/ext4" "$words"); then
      fail "$folder under the $kernel kernel on ext4:"
      echo "$out"
    elif [ "$nspr_kind" = large_files ] && ! out=$("$top/debian/tests/quick-checks" --match \
        "$work/results/$folder/ext4/quick-all.out" "$(cat "$work/results/$folder/ext4/quick-all.status")"); then
      fail "$folder under the $kernel kernel, by the autopkgtest's rule: $out"
    else
      cp "$work/results/$folder/ext4/report.out" "$reports/kernel-$kernel-$folder.json" ||
        fail "$folder under the $kernel kernel: no report"
      echo "ok $folder under the $kernel kernel on ext4: $((${#cases[@]} + 1)) cases as its verdict"
    fi
    for f in "${file_systems[@]}"; do
      expected=$(file_system "$f" 5)
      case $expected in
        refused) continue ;;
        verdict) out=$(verdict_holds "$folder/$f" "$words") ;;
        written) out=$(verdict_holds "$folder/$f" "$words") && out=$(written_holds "$f") ;;
        read-only) out=$(read_only_holds "$folder/$f" "$words") ;;
        limit\ *) out=$(limit_holds "$folder/$f" "${expected#limit }") ;;
      esac || { fail "$folder under the $kernel kernel on $f ($expected):"; echo "$out"; continue; }
      echo "ok $folder under the $kernel kernel on $f: $expected"
    done
  done
}

started=$SECONDS
stage_initramfs && make_disks || exit 1
write_plan >"$work/stage/plan"
"$top/tests/guest/newc_archive.py" "$work/stage" "$work/initrd" || exit 1
if boot_guest; then
  echo "the guest ran $(wc -l <"$work/stage/plan") cases in $((SECONDS - started)) s," \
    "with pages of $(cat "$work/results/page_size" 2>/dev/null || echo "an unknown size")"
  check_results
else
  fail "the guest run"
fi

# A guest that powers off before its end mark must fail the run, whatever
# qemu's status says.
rm -f "$work/stage/shares" "$work/stage/short"
echo "${runs[0]%%=*}/ext4/version ${runs[0]%%=*} /fs/ext4/tmp/ --version" >"$work/stage/plan"
"$top/tests/guest/newc_archive.py" "$work/stage" "$work/initrd" || exit 1
if boot_guest stop_early=1 >/dev/null; then
  fail "a guest that stopped before its end mark passed"
else
  echo "ok a guest that stops before its end mark fails the run"
fi

[ $failures -eq 0 ] && echo "kernel-$kernel: all passed" || echo "kernel-$kernel: $failures failed"
[ $failures -eq 0 ]
