// Preloaded under the program to make its file calls on the test file fail
// the way a broken platform would. FAULT names the fault:
//   eof_past_4g   reads at or past 4 GiB find the end of the file
//   read_error    every read fails with EIO
//   read_enomem   every read fails with ENOMEM, a limit of the system's
//   disk_eio_past_4g  every read at or past 4 GiB fails with EIO, the
//                 program's own reads without NSPR too, as on a failing disk
//   seek_low32    seeks lose the high 32 bits of their offset
//   seek_lying    seeks from the start past 4 GiB go to the offset cut to 32
//                 bits, and answer the offset asked for
//   seek_error    seeks past 4 GiB fail with EINVAL
//   read_moves_257  a one-byte read delivers its byte and moves the
//                 position by 257
//   cut_at_nspr_open  the file is cut to 2 GiB just before it is opened
//                 read-only
//   statvfs_1gib  every file system has 1 GiB free
//   statvfs_no_blocks  every file system states no room: no blocks at all
//   mounted_as_vfat  the mount table has one file system, vfat, at /
//   mounted_outside  the mount table holds /proc alone, as in a chroot whose
//                 root's mount lies outside it
//   statvfs_read_only  every file system is read-only, with nothing free
//   stall_at_scratch_open  opening the program's scratch file read-only
//                 makes a file of its name plus ".stalled" and then waits
//                 until a signal ends the process
//   stall_at_scratch_rmdir  the same as the scratch's emptied directory is
//                 about to be removed
//   write_enospc  every fwrite fails with ENOSPC
//   write_slowly  every fwrite waits 10 ms first, so that writing a quarter
//                 of a gigabyte takes some seconds however fast the disk
//   flush_enospc  fflush fails with ENOSPC, writing nothing
//   close_eio     fclose closes the file, then fails with EIO
//   sync_eio      fdatasync of the test file fails with EIO, as a disk that
//                 cannot take what was written
//   open_eacces   the file cannot be opened or created
//   fifo_at_create  a FIFO appears at the name just before the program's own
//                 open, as another user of a shared directory could make it
//   swap_at_nspr_open  the file at the name plus ".swap" is renamed into
//                 place just before the file is opened read-only
//   repoint_link  at the program's first open that creates a file or opens a
//                 directory to read it, the link FAULT_LINK is made to point
//                 at FAULT_LINK_TO, as its owner could re-point it in a
//                 shared directory while another user's run goes on
//   root_unopenable  neither /dev/null nor / can be opened, however asked
//   scratch_erofs  no scratch file can be made, as on a read-only file system
//   scratch_pread_eio  the program's own reads of the scratch file, made
//                 without NSPR (pread), fail with EIO
//   scratch_reopen_eio  every open of the scratch file by its name after the
//                 first (the probes' PR_Open) fails with EIO, as one that a
//                 failing disk or an injected fault refuses
//   scratch_mmap_enodev  the scratch file cannot be mapped: ENODEV, as on a
//                 file system without maps
//   slow_scratch_file_lock, slow_scratch_dir_lock  the wait for the lock on
//                 the scratch file, or on its directory, first takes two
//                 seconds, so that another run looks in the meantime
//   scratch_unlink_eperm  the scratch file cannot be removed
//   blocks_from_length  the scratch file's blocks are told from its length
//                 and it shows no hole, as the kernel's cifs client and minix
//                 tell them, though its free space, which stays the same,
//                 shows that it keeps holes
//   no_holes      the scratch file takes all of its length, as on FAT: its
//                 blocks are told from its length, and its file system
//                 states no free space that could say otherwise
//   scratch_enospc  writes to the scratch file find no room
//   unlistable_dirs  no directory can be listed: reading one fails with
//                 EINVAL, as it does through davfs2 on newer kernels
//   smb_locks     the scratch file lies on SMB 2 as the kernel's cifs client
//                 mounts it: its file system's magic is SMB 2's, and a lock
//                 taken on it with flock refuses with EACCES every read and
//                 write through any other descriptor of it
// Calls on other files, standard output among them, pass through untouched.
//
// The lie_ faults make one of NSPR's own large-file calls lie, as a broken
// NSPR would, whichever file it is given:
//   lie_createfilemap_size  PR_CreateFileMap takes its size cut to 32 bits
//   lie_memmap_next_page  PR_MemMap maps the page after the one asked for
//   lie_available64_32bit  PR_Available64 answers its value cut to 32 bits
//   lie_available64_moves  PR_Available64 leaves the position at the end
//   lie_seek64_relative_32bit  PR_Seek64 from the current position or the
//                 end takes its distance cut to 32 bits
//   lie_write_also_4gib_lower  PR_Write also writes its bytes 4 GiB lower
//   pr_write_no_room  PR_Write finds no room on the device
//   lie_openfileinfo64_32bit, lie_fileinfo64_32bit  the 64-bit sizes come
//                 cut to 32 bits
//   lie_size64_high_word  a 64-bit size under 4 GiB comes with its high
//                 word set
//   lie_seek32_zero, lie_available32_zero, lie_openfileinfo32_zero,
//   lie_fileinfo32_zero  the 32-bit calls answer 0 for a file past 4 GiB
//
// The own_ and nspr_ faults tell NSPR's calls from the program's own by the
// library that made the call, so that either can fail while the other
// works, on the file the probes or the calls read:
//   own_position_eio  the program's own position queries (lseek with
//                 SEEK_CUR) fail with EIO
//   own_fstat_eio  once NSPR has opened the file, the program's own fstat
//                 of it fails with EIO
//   nspr_seek_eio  NSPR's seeks of it fail with EIO
//   nspr_read_eintr  NSPR's reads of it fail with EINTR
//   own_pread_eio  the program's own reads of it (pread) fail with EIO
// The C library's streams write through calls of its own that cannot be
// interposed, so write faults are injected at the stream calls.

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <fcntl.h>
#include <prerror.h>
#include <prio.h>
#include <private/pprio.h>
#include <string>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <unistd.h>

// glibc has separate entry points for 64-bit offsets, each of which is
// wrapped below; musl's off_t has 64 bits, and it has only the plain ones.
#ifndef __GLIBC__
#define lseek64 lseek
#define truncate64 truncate
#endif

namespace {

const char test_file_name[] = "testlargefile.txt";
const std::int64_t four_gib = std::int64_t{1} << 32;

// FAULT names one fault, or several joined by "+" (qemu-user splits its
// variables at commas).
bool fault_is(const char* name) {
  const char* faults = std::getenv("FAULT");
  return faults && (std::string("+") + faults + "+").find(std::string("+") + name + "+") !=
                       std::string::npos;
}

bool blocks_from_length() { return fault_is("blocks_from_length") || fault_is("no_holes"); }

// The program's scratch files are "nspr-largefile-check-" and six more.
bool names_scratch_file(const char* path) {
  const char prefix[] = "nspr-largefile-check-", file[] = "/scratch";
  const std::string p = path;
  const std::size_t dir = p.rfind('/', p.size() - sizeof file);
  return p.size() > sizeof file && p.compare(p.size() - (sizeof file - 1), std::string::npos, file) == 0 &&
         dir != std::string::npos && p.compare(dir + 1, sizeof prefix - 1, prefix) == 0 &&
         p.size() - (sizeof file - 1) - (dir + 1) == sizeof prefix - 1 + 6;
}

bool names_test_file(const char* path) {
  const std::size_t n = std::strlen(path), m = sizeof test_file_name - 1;
  return n >= m && std::strcmp(path + n - m, test_file_name) == 0;
}

// The file that descriptor fd is open on, as /proc names it.
std::string file_of(int fd) {
  char link[64], target[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, target, sizeof target - 1);
  return n < 0 ? "" : std::string(target, static_cast<std::size_t>(n));
}

bool is_test_file(int fd) { return names_test_file(file_of(fd).c_str()); }

// The descriptor that holds the scratch file's lock, under smb_locks; -1
// when none does.
int scratch_locked_by = -1;

// Whether fd is another descriptor of the scratch file, which its lock
// shuts out.
bool locked_out(int fd) {
  if (scratch_locked_by < 0 || fd == scratch_locked_by)
    return false;
  const std::string locked = file_of(scratch_locked_by), file = file_of(fd);
  return names_scratch_file(locked.c_str()) && file == locked;
}

// The file the probes read: the test file, or with --quick the scratch file.
bool is_probed_file(int fd) {
  const std::string file = file_of(fd);
  return names_test_file(file.c_str()) || names_scratch_file(file.c_str());
}

// Whether the call that returns to `caller` was made by the program itself,
// from its own executable, and not by NSPR's library (directly, or through
// a sanitizer's runtime that intercepts the call on its way).
int holds_caller(struct dl_phdr_info* info, std::size_t, void* data) {
  const std::uintptr_t caller = *static_cast<std::uintptr_t*>(data);
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const std::uintptr_t start = info->dlpi_addr + info->dlpi_phdr[i].p_vaddr;
    if (info->dlpi_phdr[i].p_type == PT_LOAD && caller >= start &&
        caller < start + info->dlpi_phdr[i].p_memsz)
      return 1;
  }
  return -1;  // the program is the first object: stop at it
}

bool made_by_program(void* caller) {
  std::uintptr_t address = reinterpret_cast<std::uintptr_t>(caller);
  return dl_iterate_phdr(holds_caller, &address) == 1;
}

// Whether NSPR's library made the call itself. A sanitizer's runtime that
// intercepts a call stands between either caller and the preload: a call
// only the program makes (pread) is then the program's where NSPR's library
// did not make it, and one only NSPR makes (read) NSPR's where the program
// did not.
bool made_in_nspr(void* caller) {
  Dl_info info;
  return dladdr(caller, &info) != 0 && info.dli_fname &&
         std::strstr(info.dli_fname, "libnspr4") != nullptr;
}

bool made_by_nspr(void* caller) { return !made_by_program(caller); }

// Set once NSPR has opened the probed file, for own_fstat_eio.
bool nspr_opened_it = false;

template <typename F>
F real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// Built without large-file names, the preload reaches past 4 GiB through
// glibc's 64-bit calls; musl's off_t has 64 bits anyway.
std::int64_t seek_native(int fd, std::int64_t offset, int whence) {
#ifdef __GLIBC__
  return lseek64(fd, offset, whence);
#else
  return lseek(fd, offset, whence);
#endif
}

void write_native_at(int fd, const void* buf, std::size_t n, std::int64_t at) {
#ifdef __GLIBC__
  pwrite64(fd, buf, n, at);
#else
  pwrite(fd, buf, n, at);
#endif
}

int fail(int error) {
  errno = error;
  return -1;
}

// A call that answers a null pointer for a failure.
template <typename P>
P fail_as(int error) {
  errno = error;
  return nullptr;
}

template <typename Off, typename F>
Off faulty_seek(F real_seek, int fd, Off offset, int whence, void* caller) {
  if (is_probed_file(fd)) {
    if (fault_is("nspr_seek_eio") && made_in_nspr(caller))
      return fail(EIO);
    if (fault_is("own_position_eio") && made_by_program(caller) && whence == SEEK_CUR)
      return fail(EIO);
  }
#ifdef SEEK_HOLE
  // Without holes, the only hole is at the end.
  if (whence == SEEK_HOLE && blocks_from_length() && names_scratch_file(file_of(fd).c_str()))
    return real_seek(fd, 0, SEEK_END);
#endif
  if (is_probed_file(fd) && static_cast<std::int64_t>(offset) >= four_gib) {
    const Off low32 = static_cast<Off>(static_cast<std::uint32_t>(offset));
    if (fault_is("seek_low32"))
      offset = low32;
    else if (fault_is("seek_lying") && whence == SEEK_SET)
      return real_seek(fd, low32, whence) < 0 ? -1 : offset;
    else if (fault_is("seek_error"))
      return fail(EINVAL);
  }
  return real_seek(fd, offset, whence);
}

template <typename S>
int faulty_statvfs(int result, S* fs) {
  if (result == 0 && fault_is("statvfs_no_blocks"))
    fs->f_blocks = fs->f_bfree = fs->f_bavail = 0;
  if (result == 0 && fault_is("statvfs_1gib"))
    fs->f_bavail = (std::uint64_t{1} << 30) / fs->f_frsize;
  if (result == 0 && fault_is("statvfs_read_only")) {
    fs->f_bavail = 0;
    fs->f_flag |= ST_RDONLY;
  }
  return result;
}

// A mount table of one vfat at /, in a file of its own, open for reading.
int fake_mount_table(const char* lines) {
  FILE* table = tmpfile();
  if (!table)
    return -1;
  std::fputs(lines, table);
  std::fflush(table);
  const int fd = dup(fileno(table));
  std::fclose(table);
  lseek(fd, 0, SEEK_SET);
  return fd;
}

// The link re-pointed once, by repoint_link.
void repoint_link_once(int flags) {
  static bool repointed = false;
  const char* link = std::getenv("FAULT_LINK");
  const char* to = std::getenv("FAULT_LINK_TO");
  const bool reads_dir = (flags & O_DIRECTORY) && !(flags & O_PATH);
  if (repointed || !link || !to || !(reads_dir || (flags & O_CREAT)))
    return;
  repointed = true;
  const std::string swapped = std::string(link) + ".swapped";
  if (symlink(to, swapped.c_str()) == 0)
    rename(swapped.c_str(), link);
}

template <typename F>
int faulty_open(F real_open, const char* path, int flags, va_list args, void* caller) {
  const mode_t mode = (flags & O_CREAT) ? va_arg(args, mode_t) : 0;
  if ((names_test_file(path) || names_scratch_file(path)) && made_by_nspr(caller))
    nspr_opened_it = true;
  if (fault_is("repoint_link"))
    repoint_link_once(flags);
  if (fault_is("mounted_as_vfat") && std::strcmp(path, "/proc/self/mountinfo") == 0)
    return fake_mount_table("1 0 0:1 / / rw - vfat /dev/fake rw\n");
  if (fault_is("mounted_outside") && std::strcmp(path, "/proc/self/mountinfo") == 0)
    return fake_mount_table("99999 99998 0:5 / /proc rw - proc proc rw\n");
  static int scratch_opens = 0;
  if (fault_is("scratch_reopen_eio") && names_scratch_file(path) && scratch_opens++ > 0)
    return fail(EIO);
  if (fault_is("root_unopenable") &&
      (std::strcmp(path, "/dev/null") == 0 || std::strcmp(path, "/") == 0))
    return fail(EACCES);
  if (fault_is("stall_at_scratch_open") && names_scratch_file(path) &&
      (flags & O_ACCMODE) == O_RDONLY) {
    // Beside the scratch file's own directory, which it must not keep alive.
    const std::string dir = std::string(path).substr(0, std::strlen(path) - std::strlen("/scratch"));
    close(real_open((dir + ".stalled").c_str(), O_WRONLY | O_CREAT, 0600));
    for (;;)
      pause();
  }
  if (names_test_file(path)) {
    if (fault_is("open_eacces"))
      return fail(EACCES);
    if (fault_is("fifo_at_create") && (flags & O_CREAT))
      mkfifo(path, 0600);
    if (fault_is("swap_at_nspr_open") && (flags & O_ACCMODE) == O_RDONLY)
      rename((std::string(path) + ".swap").c_str(), path);
    if (fault_is("cut_at_nspr_open") && (flags & O_ACCMODE) == O_RDONLY)
      truncate64(path, std::int64_t{1} << 31);
  }
  return real_open(path, flags, mode);
}

// The program's own fstat of the probed file, once NSPR has it open.
bool own_fstat_fails(int fd, void* caller) {
  return fault_is("own_fstat_eio") && nspr_opened_it && is_probed_file(fd) && made_by_program(caller);
}

template <typename S>
int without_holes(int fd, int result, S* st) {
  if (result == 0 && blocks_from_length() && names_scratch_file(file_of(fd).c_str()))
    st->st_blocks = (st->st_size + 511) / 512;
  return result;
}

// A 64-bit size as a lying NSPR gives it: cut to 32 bits by the fault that
// cuts, or with its high word set under 4 GiB.
PRStatus lying_size64(PRStatus status, PRFileInfo64* info, const char* cut_fault) {
  if (status == PR_SUCCESS && fault_is(cut_fault))
    info->size &= 0xFFFFFFFF;
  if (status == PR_SUCCESS && fault_is("lie_size64_high_word") && info->size < four_gib)
    info->size += four_gib;
  return status;
}

template <typename Off, typename F>
ssize_t faulty_pread(F real_pread, int fd, void* buf, size_t count, Off offset, void* caller) {
  if (locked_out(fd))
    return fail(EACCES);
  if (fault_is("disk_eio_past_4g") && is_probed_file(fd) &&
      static_cast<std::int64_t>(offset) >= four_gib)
    return fail(EIO);
  if (fault_is("scratch_pread_eio") && names_scratch_file(file_of(fd).c_str()))
    return fail(EIO);
  if (fault_is("own_pread_eio") && is_probed_file(fd) && !made_in_nspr(caller))
    return fail(EIO);
  return real_pread(fd, buf, count, offset);
}

// NSPR's maps, made with the C library's mmap (mmap64 on a 32-bit glibc).
template <typename Off, typename F>
void* faulty_mmap(F real_mmap, void* at, size_t len, int prot, int flags, int fd, Off offset) {
  if (fault_is("scratch_mmap_enodev") && fd >= 0 && names_scratch_file(file_of(fd).c_str())) {
    errno = ENODEV;
    return MAP_FAILED;
  }
  return real_mmap(at, len, prot, flags, fd, offset);
}

template <typename Off, typename F>
ssize_t faulty_pwrite(F real_pwrite, int fd, const void* buf, size_t count, Off offset) {
  if (locked_out(fd))
    return fail(EACCES);
  if (fault_is("scratch_enospc") && names_scratch_file(file_of(fd).c_str()))
    return fail(ENOSPC);
  return real_pwrite(fd, buf, count, offset);
}

// Under smb_locks, the scratch file's file system is SMB 2.
template <typename S>
int smb_statfs(int fd, int result, S* fs) {
  const std::uint32_t smb2_magic = 0xFE534D42;
  if (result == 0 && fault_is("smb_locks") && names_scratch_file(file_of(fd).c_str()))
    fs->f_type = static_cast<decltype(fs->f_type)>(smb2_magic);
  return result;
}

// Without holes, the room a write takes is not told by the free space
// either: the scratch's file system states none. With blocks told from the
// length, the free space stays as it was, whatever else the disk does.
template <typename S>
int scratch_statvfs(int fd, int result, S* fs) {
  if (result != 0 || !names_scratch_file(file_of(fd).c_str()))
    return result;
  if (fault_is("no_holes"))
    fs->f_blocks = 0;
  else if (fault_is("blocks_from_length"))
    fs->f_bavail = fs->f_bfree = fs->f_blocks / 2;
  return result;
}

}  // namespace

extern "C" {

// The scratch file takes all of its length, as on a file system that keeps
// no holes.
#ifdef __GLIBC__
int fstat64(int fd, struct stat64* st) {
  static auto real_call = real<int (*)(int, struct stat64*)>("fstat64");
  if (own_fstat_fails(fd, __builtin_return_address(0)))
    return fail(EIO);
  return without_holes(fd, real_call(fd, st), st);
}
#endif

int fstat(int fd, struct stat* st) {
  static auto real_call = real<int (*)(int, struct stat*)>("fstat");
  if (own_fstat_fails(fd, __builtin_return_address(0)))
    return fail(EIO);
  return without_holes(fd, real_call(fd, st), st);
}

// The scratch file cannot be removed, as in a directory made append-only.
int unlink(const char* path) {
  static auto real_unlink = real<int (*)(const char*)>("unlink");
  return fault_is("scratch_unlink_eperm") && names_scratch_file(path) ? fail(EPERM)
                                                                      : real_unlink(path);
}

// The lock a run takes, on the scratch file or its own directory, comes late;
// or, on the scratch file, shuts out its other descriptors.
int flock(int fd, int operation) {
  static auto real_flock = real<int (*)(int, int)>("flock");
  const std::string file = file_of(fd);
  if (fault_is("smb_locks") && names_scratch_file(file.c_str())) {
    const int result = real_flock(fd, operation);
    if (result == 0)
      scratch_locked_by = (operation & LOCK_UN) ? -1 : fd;
    return result;
  }
  const std::size_t slash = file.rfind('/');
  const bool private_dir = slash != std::string::npos &&
                           names_scratch_file((file + "/scratch").c_str());
  if (operation == LOCK_EX &&
      ((fault_is("slow_scratch_file_lock") && names_scratch_file(file.c_str())) ||
       (fault_is("slow_scratch_dir_lock") && private_dir)))
    sleep(2);
  return real_flock(fd, operation);
}

// The scratch file cannot be removed through its directory either. Or, as
// through rclone's SMB client, the first removal of the scratch file says
// it is done while the server still has it, and a directory that is not
// empty cannot be removed with EIO.
int unlinkat(int dir, const char* name, int flags) {
  static auto real_unlinkat = real<int (*)(int, const char*, int)>("unlinkat");
  static bool told_removed = false;
  const std::string path = name[0] == '/' ? name : file_of(dir) + "/" + name;
  if (fault_is("scratch_unlink_eperm") && names_scratch_file(path.c_str()))
    return fail(EPERM);
  if (fault_is("stall_at_scratch_rmdir") && (flags & AT_REMOVEDIR) &&
      names_scratch_file((path + "/scratch").c_str())) {
    close(open((path + ".stalled").c_str(), O_WRONLY | O_CREAT, 0600));
    for (;;)
      pause();
  }
  if (fault_is("scratch_removed_late") && names_scratch_file(path.c_str()) && !told_removed) {
    told_removed = true;
    return 0;
  }
  const int result = real_unlinkat(dir, name, flags);
  if (result != 0 && errno == ENOTEMPTY && fault_is("scratch_removed_late"))
    return fail(EIO);
  return result;
}

// Directories are opened but cannot be read, as through davfs2 on newer
// kernels: getdents fails with EINVAL.
dirent* readdir(DIR* d) {
  static auto real_readdir = real<dirent* (*)(DIR*)>("readdir");
  return fault_is("unlistable_dirs") ? fail_as<dirent*>(EINVAL) : real_readdir(d);
}

#ifdef __GLIBC__
dirent64* readdir64(DIR* d) {
  static auto real_readdir64 = real<dirent64* (*)(DIR*)>("readdir64");
  return fault_is("unlistable_dirs") ? fail_as<dirent64*>(EINVAL) : real_readdir64(d);
}
#endif

// No scratch file can be made: as on a read-only file system.
char* mkdtemp(char* name) {
  static auto real_mkdtemp = real<char* (*)(char*)>("mkdtemp");
  return fault_is("scratch_erofs") ? fail_as<char*>(EROFS) : real_mkdtemp(name);
}

int mkdirat(int dir, const char* name, mode_t mode) {
  static auto real_mkdirat = real<int (*)(int, const char*, mode_t)>("mkdirat");
  return fault_is("scratch_erofs") ? fail(EROFS) : real_mkdirat(dir, name, mode);
}

ssize_t read(int fd, void* buf, size_t count) {
  static auto real_read = real<ssize_t (*)(int, void*, size_t)>("read");
  if (locked_out(fd))
    return fail(EACCES);
  if (is_probed_file(fd)) {
    if (fault_is("read_enomem"))
      return fail(ENOMEM);
    if (fault_is("nspr_read_eintr") && made_by_nspr(__builtin_return_address(0)))
      return fail(EINTR);
    if (fault_is("read_error") ||
        (fault_is("disk_eio_past_4g") && lseek64(fd, 0, SEEK_CUR) >= four_gib))
      return fail(EIO);
    if (fault_is("eof_past_4g") && lseek64(fd, 0, SEEK_CUR) >= four_gib)
      return 0;
    if (fault_is("read_moves_257") && count == 1) {
      const ssize_t n = real_read(fd, buf, count);
      if (n == 1)
        lseek64(fd, 256, SEEK_CUR);
      return n;
    }
  }
  return real_read(fd, buf, count);
}

ssize_t write(int fd, const void* buf, size_t count) {
  static auto real_write = real<ssize_t (*)(int, const void*, size_t)>("write");
  return locked_out(fd) ? fail(EACCES) : real_write(fd, buf, count);
}

int fstatfs(int fd, struct statfs* fs) {
  static auto real_call = real<int (*)(int, struct statfs*)>("fstatfs");
  return smb_statfs(fd, real_call(fd, fs), fs);
}

#ifdef __GLIBC__
int fstatfs64(int fd, struct statfs64* fs) {
  static auto real_call = real<int (*)(int, struct statfs64*)>("fstatfs64");
  return smb_statfs(fd, real_call(fd, fs), fs);
}
#endif

ssize_t pwrite(int fd, const void* buf, size_t count, off_t offset) {
  static auto real_pwrite = real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  return faulty_pwrite(real_pwrite, fd, buf, count, offset);
}

#ifdef __GLIBC__
ssize_t pwrite64(int fd, const void* buf, size_t count, off64_t offset) {
  static auto real_pwrite64 =
      real<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
  return faulty_pwrite(real_pwrite64, fd, buf, count, offset);
}
#endif

ssize_t pread(int fd, void* buf, size_t count, off_t offset) {
  static auto real_pread = real<ssize_t (*)(int, void*, size_t, off_t)>("pread");
  return faulty_pread(real_pread, fd, buf, count, offset, __builtin_return_address(0));
}

#ifdef __GLIBC__
ssize_t pread64(int fd, void* buf, size_t count, off64_t offset) {
  static auto real_pread64 = real<ssize_t (*)(int, void*, size_t, off64_t)>("pread64");
  return faulty_pread(real_pread64, fd, buf, count, offset, __builtin_return_address(0));
}
#endif

int fstatvfs(int fd, struct statvfs* fs) {
  static auto real_call = real<int (*)(int, struct statvfs*)>("fstatvfs");
  return scratch_statvfs(fd, real_call(fd, fs), fs);
}

#ifdef __GLIBC__
int fstatvfs64(int fd, struct statvfs64* fs) {
  static auto real_call = real<int (*)(int, struct statvfs64*)>("fstatvfs64");
  return scratch_statvfs(fd, real_call(fd, fs), fs);
}
#endif

int statvfs(const char* path, struct statvfs* fs) {
  static auto real_statvfs = real<int (*)(const char*, struct statvfs*)>("statvfs");
  return faulty_statvfs(real_statvfs(path, fs), fs);
}

#ifdef __GLIBC__
int statvfs64(const char* path, struct statvfs64* fs) {
  static auto real_statvfs64 =
      real<int (*)(const char*, struct statvfs64*)>("statvfs64");
  return faulty_statvfs(real_statvfs64(path, fs), fs);
}
#endif

size_t fwrite(const void* data, size_t size, size_t count, FILE* stream) {
  static auto real_fwrite =
      real<size_t (*)(const void*, size_t, size_t, FILE*)>("fwrite");
  if (fault_is("write_enospc") && is_test_file(fileno(stream))) {
    errno = ENOSPC;
    return 0;
  }
  if (fault_is("write_slowly") && is_test_file(fileno(stream)))
    usleep(10000);
  return real_fwrite(data, size, count, stream);
}

int fdatasync(int fd) {
  static auto real_fdatasync = real<int (*)(int)>("fdatasync");
  if (fault_is("sync_eio") && is_test_file(fd))
    return fail(EIO);
  return real_fdatasync(fd);
}

int fflush(FILE* stream) {
  static auto real_fflush = real<int (*)(FILE*)>("fflush");
  if (fault_is("flush_enospc") && stream && is_test_file(fileno(stream)))
    return fail(ENOSPC);
  return real_fflush(stream);
}

int fclose(FILE* stream) {
  static auto real_fclose = real<int (*)(FILE*)>("fclose");
  const bool faulty = fault_is("close_eio") && is_test_file(fileno(stream));
  const int result = real_fclose(stream);
  return faulty ? fail(EIO) : result;
}

off_t lseek(int fd, off_t offset, int whence) {
  static auto real_lseek = real<off_t (*)(int, off_t, int)>("lseek");
  return faulty_seek(real_lseek, fd, offset, whence, __builtin_return_address(0));
}

#ifdef __GLIBC__
off64_t lseek64(int fd, off64_t offset, int whence) {
  static auto real_lseek64 = real<off64_t (*)(int, off64_t, int)>("lseek64");
  return faulty_seek(real_lseek64, fd, offset, whence, __builtin_return_address(0));
}
#endif

int open(const char* path, int flags, ...) {
  static auto real_open = real<int (*)(const char*, int, ...)>("open");
  va_list args;
  va_start(args, flags);
  const int fd = faulty_open(real_open, path, flags, args, __builtin_return_address(0));
  va_end(args);
  return fd;
}

PRFileMap* PR_CreateFileMap(PRFileDesc* fd, PRInt64 size, PRFileMapProtect prot) {
  static auto real_call = real<PRFileMap* (*)(PRFileDesc*, PRInt64, PRFileMapProtect)>(
      "PR_CreateFileMap");
  return real_call(fd, fault_is("lie_createfilemap_size") ? size & 0xFFFFFFFF : size, prot);
}

void* mmap(void* at, size_t len, int prot, int flags, int fd, off_t offset) {
  static auto real_call = real<void* (*)(void*, size_t, int, int, int, off_t)>("mmap");
  return faulty_mmap(real_call, at, len, prot, flags, fd, offset);
}

#ifdef __GLIBC__
void* mmap64(void* at, size_t len, int prot, int flags, int fd, off64_t offset) {
  static auto real_call = real<void* (*)(void*, size_t, int, int, int, off64_t)>("mmap64");
  return faulty_mmap(real_call, at, len, prot, flags, fd, offset);
}
#endif

void* PR_MemMap(PRFileMap* map, PRInt64 offset, PRUint32 len) {
  static auto real_call = real<void* (*)(PRFileMap*, PRInt64, PRUint32)>("PR_MemMap");
  return real_call(map, fault_is("lie_memmap_next_page") ? offset + len : offset, len);
}

PRInt64 PR_Available64(PRFileDesc* fd) {
  static auto real_call = real<PRInt64 (*)(PRFileDesc*)>("PR_Available64");
  const PRInt64 available = real_call(fd);
  if (fault_is("lie_available64_moves"))
    seek_native(static_cast<int>(PR_FileDesc2NativeHandle(fd)), 0, SEEK_END);
  return fault_is("lie_available64_32bit") ? available & 0xFFFFFFFF : available;
}

PRInt64 PR_Seek64(PRFileDesc* fd, PRInt64 offset, PRSeekWhence whence) {
  static auto real_call = real<PRInt64 (*)(PRFileDesc*, PRInt64, PRSeekWhence)>("PR_Seek64");
  if (fault_is("lie_seek64_relative_32bit") && whence != PR_SEEK_SET)
    offset = static_cast<PRInt32>(offset);
  return real_call(fd, offset, whence);
}

PRInt32 PR_Write(PRFileDesc* fd, const void* buf, PRInt32 amount) {
  static auto real_call = real<PRInt32 (*)(PRFileDesc*, const void*, PRInt32)>("PR_Write");
  const int native = static_cast<int>(PR_FileDesc2NativeHandle(fd));
  const std::int64_t at = seek_native(native, 0, SEEK_CUR);
  if (fault_is("pr_write_no_room")) {
    static auto set_error = real<void (*)(PRErrorCode, PRInt32)>("PR_SetError");
    set_error(PR_NO_DEVICE_SPACE_ERROR, ENOSPC);
    return -1;
  }
  const PRInt32 written = real_call(fd, buf, amount);
  if (fault_is("lie_write_also_4gib_lower") && written > 0 && at >= four_gib)
    write_native_at(native, buf, static_cast<std::size_t>(written), at - four_gib);
  return written;
}

PRStatus PR_GetOpenFileInfo64(PRFileDesc* fd, PRFileInfo64* info) {
  static auto real_call = real<PRStatus (*)(PRFileDesc*, PRFileInfo64*)>("PR_GetOpenFileInfo64");
  return lying_size64(real_call(fd, info), info, "lie_openfileinfo64_32bit");
}

PRStatus PR_GetFileInfo64(const char* path, PRFileInfo64* info) {
  static auto real_call = real<PRStatus (*)(const char*, PRFileInfo64*)>("PR_GetFileInfo64");
  return lying_size64(real_call(path, info), info, "lie_fileinfo64_32bit");
}

PRInt32 PR_Seek(PRFileDesc* fd, PRInt32 offset, PRSeekWhence whence) {
  static auto real_call = real<PRInt32 (*)(PRFileDesc*, PRInt32, PRSeekWhence)>("PR_Seek");
  const PRInt32 at = real_call(fd, offset, whence);
  return fault_is("lie_seek32_zero") && whence == PR_SEEK_END ? 0 : at;
}

PRInt32 PR_Available(PRFileDesc* fd) {
  static auto real_call = real<PRInt32 (*)(PRFileDesc*)>("PR_Available");
  const PRInt32 available = real_call(fd);
  return fault_is("lie_available32_zero") ? 0 : available;
}

PRStatus PR_GetOpenFileInfo(PRFileDesc* fd, PRFileInfo* info) {
  static auto real_call = real<PRStatus (*)(PRFileDesc*, PRFileInfo*)>("PR_GetOpenFileInfo");
  if (!fault_is("lie_openfileinfo32_zero"))
    return real_call(fd, info);
  real_call(fd, info);
  info->size = 0;
  return PR_SUCCESS;
}

PRStatus PR_GetFileInfo(const char* path, PRFileInfo* info) {
  static auto real_call = real<PRStatus (*)(const char*, PRFileInfo*)>("PR_GetFileInfo");
  if (!fault_is("lie_fileinfo32_zero"))
    return real_call(path, info);
  real_call(path, info);
  info->size = 0;
  return PR_SUCCESS;
}

#ifdef __GLIBC__
int open64(const char* path, int flags, ...) {
  static auto real_open64 = real<int (*)(const char*, int, ...)>("open64");
  va_list args;
  va_start(args, flags);
  const int fd = faulty_open(real_open64, path, flags, args, __builtin_return_address(0));
  va_end(args);
  return fd;
}
#endif

}  // extern "C"
