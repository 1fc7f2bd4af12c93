#!/usr/bin/env bash
# The check on real file systems, each made on a sparse image (or in memory)
# with Debian's own tool and mounted here: the program runs on it twice, with
# the mount point as its DIRECTORY, and both verdicts must be the ones below.
# A case runs only once findmnt shows that file system mounted at its mount
# point, so that a failed mount can never let it run on the host's disk, and
# every mount and loop device is undone afterwards, also when a case fails or
# the script is interrupted. The cases run one at a time: each that passes
# writes its 5 GiB there, through the file system's own write path.
# Usage: tests/suites/filesystems_test.sh PROGRAM PATTERN_CHECK
set -uo pipefail
cd "$(dirname "$0")/../.."
host_program=$(realpath "$1")
host_pattern_check=$(realpath "$2")
sparse_test_file=$(dirname "$host_pattern_check")/sparse_test_file
five_gib=5368709120

# name | Debian packages | needs | make it | mount it | mounted as | verdict |
# verdict of --quick, run first
# IMG is the image, DEV the image or its loop device where `needs` has loop,
# DIR the mount point, PATTERN a directory holding a complete (sparse) test
# file.
# "mounted as" is findmnt's type, and for a FUSE driver the type blkid finds
# on the image it was given. A verdict of quick_alone runs --quick alone: the
# file system under the driver writes its 5 GiB in another case. exFAT and
# NTFS keep no modes, and their drivers show every directory as writable by
# all, which the program refuses, unless given a umask, as desktops mount
# them. IMG.lower and the like are directories beside the image, for the
# overlays. A share's server (start_sshd, start_smbd) runs from a Debian
# root of the project's, on a free port of loopback, SERVER_PORT, and is
# stopped by its PID. rclone's SMB client without its cache can neither
# write past a file's end nor set its length (cannot_size). A case that
# needs userns mounts and runs everything in a user and mount namespace that
# an unprivileged user made (start_userns), as a rootless container does;
# davfs2 runs in its server's root (start_webdav), where its system user is,
# and so does everything the case runs there; on_fs runs a command there.
# A verdict of found_complete runs on the complete test file the image (or
# the share) holds.
cases=$(cat <<'CASES'
ext4|e2fsprogs|loop|mkfs.ext4 -q -F IMG|mount DEV DIR|ext4|passes|passes
xfs|xfsprogs|loop|mkfs.xfs -q IMG|mount DEV DIR|xfs|passes|passes
btrfs|btrfs-progs|loop|mkfs.btrfs -q IMG|mount DEV DIR|btrfs|passes|passes
tmpfs||root|-|mount -t tmpfs -o size=6g tmpfs DIR|tmpfs|passes|passes
small tmpfs||root|-|mount -t tmpfs -o size=1g tmpfs DIR|tmpfs|too_little_room|passes
exFAT|exfatprogs exfat-fuse|loop fuse|mkfs.exfat IMG|mount.exfat-fuse -o umask=022 DEV DIR|fuseblk/exfat|passes|no_holes
NTFS|ntfs-3g|fuse|mkfs.ntfs -Q -F IMG|ntfs-3g -o umask=022 IMG DIR|fuse/ntfs|passes|passes
squashfs|squashfs-tools|loop|mksquashfs PATTERN IMG -quiet -no-progress|mount -o ro DEV DIR|squashfs|found_complete|read_only
FAT32|dosfstools fusefat|fuse|mkfs.vfat -F 32 IMG|fusefat -o rw+ IMG DIR|fuse.fusefat/vfat|fusefat_stops_at_2_gib|no_holes
ext2 through fuse2fs|e2fsprogs fuse2fs|fuse|mkfs.ext2 -q -F IMG|fuse2fs IMG DIR|fuse.ext4/ext2|quick_alone|passes
ext2 through fuse2fs as a user|e2fsprogs fuse2fs|fuse userns|start_userns mkfs.ext2 -q -F IMG|on_fs fuse2fs IMG DIR|fuse.ext4/ext2|quick_alone|passes
btrfs compressed|btrfs-progs|loop|mkfs.btrfs -q IMG|mount -o compress-force=zstd DEV DIR|btrfs|passes|passes
overlayfs||root|mkdir IMG.lower IMG.upper IMG.work|mount -t overlay overlay -o lowerdir=IMG.lower,upperdir=IMG.upper,workdir=IMG.work DIR|overlay|passes|passes
overlayfs in a user namespace||userns|start_userns seeded_layers IMG|on_fs mount -t overlay overlay -o lowerdir=IMG.lower,upperdir=IMG.upper,workdir=IMG.work DIR|overlay|found_complete|passes
fuse-overlayfs|fuse-overlayfs|fuse|mkdir IMG.lower IMG.upper IMG.work|fuse-overlayfs -o lowerdir=IMG.lower,upperdir=IMG.upper,workdir=IMG.work DIR|fuse.fuse-overlayfs|quick_alone|passes
erofs|erofs-utils|loop|mkfs.erofs IMG PATTERN|mount -o ro DEV DIR|erofs|found_complete|read_only
squashfuse|squashfs-tools squashfuse|fuse|mksquashfs PATTERN IMG -quiet -no-progress|squashfuse IMG DIR|fuse.squashfuse/squashfs|found_complete|no_mkdir
sshfs|sshfs openssh-client|fuse|start_sshd IMG.root|sshfs -o IdentityFile=IMG.root/ssh/key,StrictHostKeyChecking=no,UserKnownHostsFile=/dev/null,port=SERVER_PORT root@127.0.0.1:/srv DIR|fuse.sshfs|passes|passes
SMB through rclone|rclone|fuse|start_smbd IMG.root|rclone mount --config IMG.root/rclone.conf --vfs-cache-mode off --daemon smb:share DIR|fuse.rclone|passes|cannot_size
WebDAV through davfs2|rclone|fuse|start_webdav IMG.root|on_fs mount -t davfs http://127.0.0.1:SERVER_PORT/ DIR|fuse|found_complete|passes
CASES
)

# The program's last lines, naming the test file $1.
notice() {
  local text
  text=$(<tests/check/deletion_notice.txt)
  printf '%s%s%s\n' "${text%%@PATH@*}" "$1" "${text#*@PATH@}"
}
eof_past_4g="Error, could not read the byte at offset 0x10000000f
Got end of file
Should be 0x0F
Error, could not read the byte at offset 0x100000010
Got end of file
Should be 0x10"
# fusefat refuses the write that would take the file past 2 GiB.
fusefat_stop="Writing stopped at 2.0 GiB of 5.0 GiB: Operation not permitted"

work=$(mktemp -d "${TMPDIR:-/var/tmp}/nspr-largefile-fs.XXXXXX")
mounted="" loop="" server="" in_case=() served=""
# Each step is looked at anew, so that undoing again after an interruption
# finishes what the first attempt left.
undo() {
  # A case's namespaces go with its server, but not a FUSE driver that
  # holds their mount: it is unmounted first.
  if [ -n "$mounted" ] && [ ${#in_case[@]} -gt 0 ]; then
    on_fs umount "$mounted" 2>/dev/null || on_fs umount -l "$mounted" 2>/dev/null
  elif [ -n "$mounted" ] && findmnt -M "$mounted" >/dev/null; then
    umount "$mounted" 2>/dev/null || fusermount -u "$mounted" 2>/dev/null ||
      umount -l "$mounted"
  fi
  mounted=""
  if [ -n "$loop" ] && losetup "$loop" >/dev/null 2>&1; then
    losetup -d "$loop"
  fi
  loop=""
  # (unshare, the server's own process, ignores SIGTERM while it waits;
  # killed, it kills the server inside.)
  if [ -n "$server" ] && kill -0 "$server" 2>/dev/null; then
    kill -KILL "$server"
    wait "$server" 2>/dev/null
  fi
  server="" in_case=() served=""
}
trap 'undo; rm -rf "$work"' EXIT
trap 'exit 130' INT TERM

# Why this machine cannot run a case that needs these, or nothing.
lacking() {
  local need
  for need in root $1; do
    case $need in
      root) [ "$(id -u)" -eq 0 ] || { echo "mounting needs root"; return; } ;;
      loop) [ -e /dev/loop-control ] || { echo "no loop devices"; return; } ;;
      fuse) [ -e /dev/fuse ] || { echo "no /dev/fuse"; return; } ;;
      userns) setpriv --reuid=nobody --regid=nogroup --clear-groups unshare --user --map-root-user true 2>/dev/null ||
        { echo "users may make no namespaces of their own here"; return; } ;;
    esac
  done
}

failures=0 passed=0 skipped=0
fail() { echo "FAIL $name: $*"; failures=$((failures + 1)); }

# Runs the program on DIR; sets out, err, status and seconds.
run() {
  local start=$SECONDS
  out=$(on_fs "$program" "$dir" 2>"$work/err")
  status=$?
  err=$(cat "$work/err")
  seconds=$((SECONDS - start))
}

# expect WHAT GOT WANTED
expect() {
  [ "$2" == "$3" ] && return 0
  fail "$1: got
$2
expected
$3"
  return 1
}

words() {
  local w=$1
  w=${w//IMG/$img}; w=${w//DEV/${loop:-$img}}; w=${w//DIR/$dir}; w=${w//SERVER_PORT/${server_port:-}}
  echo "${w//PATTERN/$work/pattern}"
}

# A Debian 12 root holding the packages $2 unpacked into $1 for a share's
# server (and mount, for its /srv), and a free port of loopback for it
# (server_port).
server_root() {
  mkdir -p "$1" && tar -xf "$(scripts/make-root bookworm amd64 essential "$2,mount")" -C "$1" || return 1
  server_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
}

# Runs the command after "--" in the root $1 as the case's server (its PID
# is the server's), ready once the command before "--" succeeds. What it
# serves, /srv, is a tmpfs of its own, mounted where only the server sees
# it: on the machine's disk, other suites' writes beside it would change the
# free space that the holes probe reads. The server has a session of its
# own (Samba's processes signal their whole process group as they end), and
# a standard input that stays open (smbd in the foreground ends at its end).
serve() {
  local root=$1 ready=() tries=0
  shift
  while [ "$1" != -- ]; do ready+=("$1"); shift; done
  shift
  scripts/in-root "$root" sh -c 'mount -t tmpfs -o size=12g tmpfs /srv && sleep infinity | setsid "$@"' sh "$@" \
    >"$work/server.log" 2>&1 &
  server=$!
  until "${ready[@]}" </dev/null >/dev/null 2>&1; do
    tries=$((tries + 1))
    [ $tries -le 100 ] && kill -0 "$server" 2>/dev/null || { cat "$work/server.log"; return 1; }
    sleep 0.2
  done
}

# An sshd of the case's own serving its /srv to the key in $1/ssh/key.
start_sshd() {
  local root=$1
  server_root "$root" openssh-server || return 1
  mkdir -p "$root/ssh" "$root/run/sshd" "$root/srv"
  ssh-keygen -q -t ed25519 -N '' -f "$root/ssh/host_key" && ssh-keygen -q -t ed25519 -N '' -f "$root/ssh/key" &&
    cp "$root/ssh/key.pub" "$root/ssh/authorized_keys" || return 1
  printf '%s\n' "ListenAddress 127.0.0.1" "Port $server_port" "HostKey /ssh/host_key" \
    "AuthorizedKeysFile /ssh/authorized_keys" "PermitRootLogin prohibit-password" \
    "StrictModes no" "UsePAM no" "PidFile none" "Subsystem sftp internal-sftp" >"$root/ssh/sshd_config"
  serve "$root" ssh -q -o BatchMode=yes -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null \
    -i "$root/ssh/key" -p "$server_port" root@127.0.0.1 true -- /usr/sbin/sshd -D -e -f /ssh/sshd_config
}

# A Samba of the case's own sharing its /srv as "share" to root, with a
# password of the case's own, and rclone's configuration for it in
# $1/rclone.conf.
start_smbd() {
  local root=$1 password
  server_root "$root" samba || return 1
  password=$(head -c 12 /dev/urandom | base64)
  mkdir -p "$root/srv" "$root/run/samba"
  tests/suites/samba_conf "$root" "$server_port" "[share]" "path = /srv" "read only = no" || return 1
  printf '%s\n%s\n' "$password" "$password" |
    scripts/in-root "$root" smbpasswd -c /smb/smb.conf -s -a root >/dev/null || return 1
  printf '%s\n' "[smb]" "type = smb" "host = 127.0.0.1" "port = $server_port" "user = root" \
    "pass = $(rclone --config "$root/rclone.conf" obscure "$password")" >"$root/rclone.conf"
  serve "$root" bash -c "exec 3<>/dev/tcp/127.0.0.1/$server_port" -- \
    /usr/sbin/smbd --foreground --no-process-group -s /smb/smb.conf
}

# Runs a command where the case's file system is mounted: here, or in the
# case's namespaces.
on_fs() { "${in_case[@]}" "$@"; }
# What DIR holds, as the share's server has it where it serves a folder here
# (served): a client may list no directory.
entries() {
  if [ -n "$served" ]; then ls -A "$served"; else on_fs ls -A "$dir"; fi
}

# An overlay's directories beside the image $1, the lower one holding a
# complete (sparse) test file.
seeded_layers() {
  mkdir "$1.lower" "$1.upper" "$1.work" && "$sparse_test_file" "$1.lower/testlargefile.txt"
}

# Makes the case's image or directories with the command given, and then a
# user and mount namespace that nobody makes and holds (its PID is the
# case's server), in which the case runs as that namespace's root; the image,
# the directories beside it and the mount point are given to that user, and
# the programs copied where it can run them.
start_userns() {
  local ns
  "$@" && mkdir "$work/bin" && chown -R nobody:nogroup "$img"* "$dir" &&
    cp "$host_program" "$host_pattern_check" "$work/bin/" && chmod 0711 "$work" || return 1
  program=$work/bin/$(basename "$host_program")
  pattern_check=$work/bin/$(basename "$host_pattern_check")
  ns=$(readlink /proc/self/ns/user)
  setpriv --reuid=nobody --regid=nogroup --clear-groups unshare --user --map-root-user --mount sleep infinity &
  server=$!
  # Ready once unshare has made the namespace and become sleep in it.
  until [ "$(readlink "/proc/$server/ns/user" 2>/dev/null)" != "$ns" ] &&
        [ "$(cat "/proc/$server/comm" 2>/dev/null)" = sleep ]; do
    kill -0 "$server" 2>/dev/null || return 1
    sleep 0.1
  done
  in_case=(nsenter --target "$server" --user --mount --)
  [ "$(on_fs cat /proc/self/uid_map | tr -s ' ')" = " 0 65534 1" ] ||
    { echo "the namespace maps more than nobody: $(on_fs cat /proc/self/uid_map)"; return 1; }
}

# rclone serving WebDAV to a user and password of the case's own, in a
# Debian 12 root that also holds davfs2 (whose package adds a system user),
# with a complete (sparse) test file on the share and davfs2's secrets; the
# case mounts it and runs inside that root (on_fs), its mount point
# at the path DIR has here.
start_webdav() {
  local root=$1 init tries=0
  server_root "$root" davfs2,libnspr4,libstdc++6 || return 1
  mkdir -p "$root/srv" "$root/dav" "$root$dir" "$root$work" &&
    cp "$(command -v rclone)" "$root/usr/bin/" &&
    "$sparse_test_file" "$root/srv/testlargefile.txt" &&
    ln -sf /proc/self/mounts "$root/etc/mtab" &&
    head -c 12 /dev/urandom | base64 >"$root/dav/password" &&
    printf 'http://127.0.0.1:%s/ case %s\n' "$server_port" "$(cat "$root/dav/password")" \
      >"$root/etc/davfs2/secrets" && chmod 0600 "$root/etc/davfs2/secrets" "$root/dav/password" ||
    return 1
  # (The password goes through the environment, not the command line.)
  scripts/in-root "$root" sh -c 'RCLONE_USER=case RCLONE_PASS=$(cat /dav/password) \
    rclone serve webdav --addr "127.0.0.1:$1" /srv </dev/null >/dav/rclone.log 2>&1 &
    exec sleep infinity' sh "$server_port" >"$work/server.log" 2>&1 &
  server=$!
  until init=$(pgrep -P "$server" sleep) &&
        nsenter --target "$init" --mount --root bash -c "exec 3<>/dev/tcp/127.0.0.1/$server_port" 2>/dev/null; do
    tries=$((tries + 1))
    [ $tries -le 100 ] && kill -0 "$server" 2>/dev/null || { cat "$work/server.log"; return 1; }
    sleep 0.2
  done
  in_case=(nsenter --target "$init" --mount --pid --root --wd --)
  served=$root/srv
}

prepare_case() {
  program=$host_program pattern_check=$host_pattern_check
  img=$work/image dir=$work/mnt
  mkdir -p "$dir"
  if [[ $make == *PATTERN* ]]; then
    mkdir -p "$work/pattern"
    "$sparse_test_file" "$work/pattern/testlargefile.txt" || { fail "cannot make the test file"; return 1; }
  fi
  if [ "$make" != - ]; then
    [[ $make == *PATTERN* ]] || truncate -s 6G "$img"
    $(words "$make") >"$work/make.log" 2>&1 || { fail "$(cat "$work/make.log")"; return 1; }
    rm -rf "$work/pattern"
  fi
  if [[ $needs == *loop* ]]; then
    loop=$(losetup --find --show "$img") || { fail "no loop device"; return 1; }
  fi
  $(words "$mount") >"$work/mount.log" 2>&1 || { fail "mount: $(cat "$work/mount.log")"; return 1; }
  mounted=$dir
  local seen tries=0
  # A FUSE driver may finish its mount after its command returned (seen
  # once, as a user): the mount must show within a minute.
  until seen=$(on_fs findmnt -n -M "$dir" -o FSTYPE) && [ -n "$seen" ] ||
        [ $((tries += 1)) -gt 600 ]; do
    sleep 0.1
  done
  [[ $as != */* ]] || seen=$seen/$(blkid -o value -s TYPE "${loop:-$img}")
  [ "$seen" = "$as" ] || { fail "mounted at $dir is '$seen', not $as"; return 1; }
}

length_and_time() { on_fs stat -c '%s %y' "$dir/testlargefile.txt"; }

# --quick on the file system as it was mounted, twice: it passes on a sparse
# scratch file, refuses where holes are not kept or nothing can be made, and
# leaves nothing either way, a FUSE driver's hidden names included, for the
# next run to find.
check_quick() {
  local before
  before=$(entries)
  for _ in first second; do
    check_quick_once "$1" "$before" || return
  done
}

check_quick_once() {
  local before=$2
  out=$(on_fs "$program" --quick "$dir" 2>"$work/err")
  status=$?
  err=$(cat "$work/err")
  case $1 in
    passes) expect "--quick's errors" "$err" "" && expect "--quick's status" "$status" 0 &&
      check_named ;;
    no_holes)
      [[ $err == "Error, will not make a scratch file in $dir/: its file system ("*") keeps no holes, "* ]] ||
        { fail "--quick's errors: $err"; return 1; }
      expect "--quick's status" "$status" 255 ;;
    read_only)
      expect "--quick's errors" "$err" "Error, could not create a scratch file in $dir/: Read-only file system" &&
        expect "--quick's status" "$status" 255 ;;
    cannot_size)  # the scratch file is made, but cannot be given its length
      [[ $err == "Error, could not make the scratch file $dir/nspr-largefile-check-"*"/scratch $five_gib bytes long: Operation not permitted" ]] ||
        { fail "--quick's errors: $err"; return 1; }
      expect "--quick's status" "$status" 255 ;;
    no_mkdir)  # a read-only FUSE driver that makes no directory at all
      expect "--quick's errors" "$err" "Error, could not create a scratch file in $dir/: Function not implemented" &&
        expect "--quick's status" "$status" 255 ;;
  esac &&
    expect "--quick's output" "$out" "" &&
    expect "what --quick left in $dir" "$(entries)" "$before"
}

check_passes() {
  run
  first=$seconds
  expect "first run's errors" "$err" "" &&
    expect "first run's output" "$out" "$(notice "$dir/testlargefile.txt")" &&
    expect "first run's status" "$status" 0 || return
  on_fs "$pattern_check" "$dir/testlargefile.txt" || { fail "not byte-exact"; return; }
  check_later_run
}

# The plain notice again, and the file as it was.
check_later_run() {
  local before
  before=$(length_and_time)
  run
  expect "later run's output" "$out" "$(notice "$dir/testlargefile.txt")" &&
    expect "later run's errors" "$err" "" &&
    expect "later run's status" "$status" 0 &&
    expect "file after the later run" "$(length_and_time)" "$before"
}

# Nothing is written where the file system has too little room for the file.
check_too_little_room() {
  run
  first=$seconds
  expect "output" "$out" "" &&
    expect "errors" "$err" "Error, there is no room for $dir/testlargefile.txt: 5.0 GiB to write, 1.0 GiB free" &&
    expect "status" "$status" 255 &&
    expect "what is in $dir" "$(entries)" ""
}

check_quick_alone() { :; }

# --all names the file system as the mount table does (btrfs gives each
# subvolume a device of its own; a FUSE driver without a subtype is told by
# its source).
check_named() {
  local type source named
  read -r type source < <(on_fs findmnt -n -M "$dir" -o FSTYPE,SOURCE)
  [ "$type" != fuse ] || type="fuse ($source)"
  named=$(on_fs "$program" --quick --all "$dir" 2>/dev/null | sed -n 's/^Checking NSPR .* on //p')
  expect "the file system --all names" "$named" "$type"
}

check_found_complete() {
  [ "$(on_fs stat -c %s "$dir/testlargefile.txt")" = $five_gib ] || { fail "no complete file in the image"; return; }
  check_later_run && first=$seconds
}

# The second run finds the short file its own, tries to complete it, and
# stops where the first one did.
check_fusefat_stops_at_2_gib() {
  local which length
  for which in first second; do
    run
    [ "$which" = second ] || first=$seconds
    expect "$which run's output" "$out" "$eof_past_4g
$(notice "$dir/testlargefile.txt")" &&
      expect "$which run's errors" "$err" "$fusefat_stop" &&
      expect "$which run's status" "$status" 255 || return
    length=$(on_fs stat -c %s "$dir/testlargefile.txt")
    [ "$length" -le 2147483648 ] || { fail "the file grew to $length bytes"; return; }
  done
}

packages=$(cut -d'|' -f2 <<<"$cases" | tr '\n' ' ')
if [ -z "$(lacking root)" ]; then
  # shellcheck disable=SC2086
  scripts/install-deps $packages || exit 1
fi

while IFS='|' read -r name _ needs make mount as verdict quick; do
  why=$(lacking "$needs")
  if [ -n "$why" ]; then
    echo "skip $name: $why"
    skipped=$((skipped + 1))
    continue
  fi
  before=$failures first=?
  prepare_case && check_quick "$quick" && "check_$verdict"
  undo
  rm -rf "${work:?}"/*
  chmod 0700 "$work"
  left=$( { findmnt -rn -o TARGET | grep -F "$work"; losetup -j "$work/image"; } 2>/dev/null)
  [ -z "$left" ] || fail "left behind: $left"
  if [ $failures -eq "$before" ]; then
    echo "ok   $name ($verdict; first run ${first} s)"
    passed=$((passed + 1))
  fi
done <<<"$cases"

echo "filesystems: $passed passed, $failures failed, $skipped skipped"
[ $failures -eq 0 ]
