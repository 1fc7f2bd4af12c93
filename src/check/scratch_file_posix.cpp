#include "scratch_file.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "ending_signals.h"
#include "file_system.h"
#include "native_file.h"

namespace {

// The scratch file lives in a directory of its own, 0700, so that nobody
// else can put anything at its name; the directory's lock, taken before the
// file is made, says a run is using it.
const char dir_prefix[] = "nspr-largefile-check-";
const char file_name[] = "scratch";
const std::size_t name_letters = 6;
const int name_tries = 100;
// A FUSE driver's release of a removed file: waited for up to a second.
const int release_tries = 100;
const useconds_t release_wait_us = 10000;

// One scratch file at a time. What the handler needs stays in place for it,
// as descriptors and a name, since it may call nothing but async-signal-safe
// functions: everything is made and removed relative to the directory used,
// held open, so that no removal looks a path up from the top again.
int dir_fd = -1;          // the directory used
int private_fd = -1;      // the scratch's own directory in it
bool private_locked = false;  // whether its file system gave it its lock
char private_name[64];    // its name there
// Closed first: a FUSE driver keeps an open file that is removed under a
// hidden name, and its directory would not be empty.
int to_close = -1;

// A run that removes its private directory marks it so first (the sticky
// bit, which restricts nobody here): should it be killed before the
// directory is gone, the next run knows an empty one of this mode for a dead
// run's. An empty one of the plain mode may be a live run's, being made.
const mode_t private_mode = 0700, removing_mode = 01700;

// What an ending signal removes first, with async-signal-safe calls alone.
void remove_for_signal() {
  fchmod(private_fd, removing_mode);
  close(to_close);
  unlinkat(private_fd, file_name, 0);
  unlinkat(dir_fd, private_name, AT_REMOVEDIR);
}

// The directory at path, for making and removing relative to it.
int open_dir(const std::string& path) {
  return open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Whether a lock that failed with error failed because the file system has
// none for directories (a FUSE driver without flock, NFS): then the scratch
// file's own lock is the only one, as it was for runs of earlier versions.
bool has_locks(int error) {
  return error != ENOSYS && error != EOPNOTSUPP && error != ENOLCK && error != EBADF &&
         error != EINVAL;
}

// The names in the directory under fd, but . and ..
std::vector<std::string> names_in(int fd) {
  std::vector<std::string> names;
  const int copy = dup(fd);
  DIR* d = copy >= 0 ? fdopendir(copy) : nullptr;
  if (!d) {
    if (copy >= 0)
      close(copy);
    return names;
  }
  // A copy of a descriptor shares its place in the directory.
  rewinddir(d);
  while (const dirent* e = readdir(d))
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
      names.push_back(e->d_name);
  closedir(d);
  return names;
}

// A FUSE driver renames a removed file that is still open to a hidden name,
// and removes it once its release, which is asynchronous, arrives: such a
// name is the driver's only on a FUSE file system.
bool is_drivers(const std::string& name) {
  const char hidden[] = ".fuse_hidden";
  return name.compare(0, sizeof hidden - 1, hidden) == 0;
}

bool on_fuse(int fd) { return numbered_file_system_of(fd) == "fuse"; }

const char name_alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

bool is_private_name(const std::string& name) {
  return name.compare(0, sizeof dir_prefix - 1, dir_prefix) == 0 &&
         name.size() == sizeof dir_prefix - 1 + name_letters &&
         name.find_first_not_of(name_alphabet, sizeof dir_prefix - 1) == std::string::npos;
}

// Empties the private directory, whose entries are all the run's or its
// driver's, and removes it; a driver's hidden name may take a moment to go,
// and a share's client may call a file removed before its server has removed
// it, and then refuse the directory that is still full with EIO (rclone's
// SMB client does). The scratch file is removed by its name, as a directory
// that cannot be listed (davfs2 on some kernels) shows no entry. What stops
// it is the first entry that cannot be removed, if any.
bool remove_private(int parent, int fd, const char* name) {
  fchmod(fd, removing_mode);
  int entry_error = 0;
  if (unlinkat(fd, file_name, 0) != 0 && errno != ENOENT)
    entry_error = errno;
  // Most often the directory is empty now: it is listed only where not.
  if (!entry_error && unlinkat(parent, name, AT_REMOVEDIR) == 0)
    return true;
  for (int tries = 0;; ++tries) {
    if (unlinkat(fd, file_name, 0) != 0 && errno != ENOENT && !entry_error)
      entry_error = errno;
    for (const std::string& entry : names_in(fd))
      if (entry != file_name && unlinkat(fd, entry.c_str(), 0) != 0 && !entry_error)
        entry_error = errno;
    if (unlinkat(parent, name, AT_REMOVEDIR) == 0)
      return true;
    if ((errno != ENOTEMPTY && errno != EIO) || entry_error || tries == release_tries) {
      errno = entry_error ? entry_error : errno;
      return false;
    }
    usleep(release_wait_us);
  }
}

// Whether the file system under fd enforces a file's locks on every other
// open of it, NSPR's included: the kernel's cifs client makes flock an SMB
// byte-range lock, which SMB 2 and later enforce.
bool locks_are_enforced(int fd) {
  const std::string type = numbered_file_system_of(fd);
  return type == "cifs" || type == "smb2";
}

enum scratch_state { scratch_ours, scratch_in_use, scratch_not_ours };

// The file in the private directory under fd: one a run made (a regular
// file of the user's, 0600, of a scratch's length and layout), and whether
// a run of an earlier version, which locked the file alone, holds it.
scratch_state state_of_scratch(int fd) {
  const int file = openat(fd, file_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat st;
  scratch_state state = scratch_not_ours;
  if (file >= 0 && fstat(file, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
      st.st_nlink == 1 && (st.st_mode & 07777) == 0600 && holds_scratch_layout(file))
    state = flock(file, LOCK_EX | LOCK_NB) == 0 ? scratch_ours : scratch_in_use;
  if (file >= 0)
    close(file);
  return state;
}

// A private directory that no live run holds, of the user's and no one
// else's, left by an earlier run: holding a scratch file, or only a driver's
// hidden names, or empty where its removal had marked it (a run killed as
// it removed its scratch).
// Its lock, taken without waiting, is kept while it is removed. *killed
// tells a run that was killed (its directory as it was made, or as its
// removal marks it) from one whose removal failed. *foreign is set for an
// unlocked directory of the user's of that name that holds anything else:
// no run left that.
int left_behind(int parent, const std::string& name, bool* killed, bool* foreign) {
  *foreign = false;
  if (!is_private_name(name))
    return -1;
  const int fd = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0)
    return -1;
  // A live run holds its directory's lock: what is in it is that run's.
  const bool locked = flock(fd, LOCK_EX | LOCK_NB) == 0;
  const int lock_error = locked ? 0 : errno;
  struct stat st;
  if (fstat(fd, &st) != 0 || st.st_uid != geteuid() || (st.st_mode & 077) != 0 ||
      (!locked && has_locks(lock_error))) {
    close(fd);
    return -1;
  }
  const std::vector<std::string> names = names_in(fd);
  bool only_drivers = !names.empty() && on_fuse(fd);
  for (const std::string& entry : names)
    only_drivers = only_drivers && is_drivers(entry);
  const bool holds_file = names.size() == 1 && names[0] == file_name;
  const scratch_state file = holds_file ? state_of_scratch(fd) : scratch_not_ours;
  const bool runs = holds_file ? file != scratch_not_ours : only_drivers || names.empty();
  // Without locks a live run's cannot be told from a dead one's: what is
  // not plainly a run's is left unnamed there. An empty one is a dead run's
  // only where its lock and its mode say so.
  *foreign = !runs && locked;
  const mode_t mode = st.st_mode & 07777;
  if (!runs || file == scratch_in_use ||
      (names.empty() && (mode != removing_mode || !locked))) {
    close(fd);
    return -1;
  }
  *killed = (mode == private_mode && holds_file) || mode == removing_mode;
  return fd;
}

// Letters for a new name, as mkdtemp picks them: from the time and the
// process, since a run may have no /dev/urandom; a name taken is tried again.
std::uint64_t name_bits() {
  static std::uint64_t state = 0;
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  state ^= static_cast<std::uint64_t>(now.tv_nsec) ^
           static_cast<std::uint64_t>(now.tv_sec) << 20 ^
           static_cast<std::uint64_t>(getpid()) << 40;
  // xorshift64*
  state ^= state >> 12;
  state ^= state << 25;
  state ^= state >> 27;
  return state * 0x2545F4914F6CDD1DULL;
}

// Makes a private directory of a new name under parent, 0700 whatever the
// umask (set before it is opened, which a umask without the user's own
// rights would refuse), and returns it open and locked where the file
// system has locks; its name goes to `name`.
int make_private(int parent, char* name) {
  const std::size_t letters = sizeof name_alphabet - 1;
  for (int tries = 0; tries < name_tries; ++tries) {
    std::string made = dir_prefix;
    std::uint64_t bits = name_bits();
    for (std::size_t i = 0; i < name_letters; ++i, bits /= letters)
      made += name_alphabet[bits % letters];
    if (mkdirat(parent, made.c_str(), private_mode) != 0) {
      if (errno == EEXIST)
        continue;
      return -1;
    }
    std::memcpy(name, made.c_str(), made.size() + 1);
    fchmodat(parent, name, private_mode, 0);
    const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // The lock comes before the scratch file: a live run's directory never
    // looks left behind.
    private_locked = fd >= 0 && flock(fd, LOCK_EX) == 0;
    const int error = errno;
    if (private_locked || (fd >= 0 && !has_locks(error)))
      return fd;
    if (fd >= 0)
      close(fd);
    unlinkat(parent, name, AT_REMOVEDIR);
    errno = error;
    return -1;
  }
  errno = EEXIST;
  return -1;
}

void forget_scratch() {
  remove_on_ending_signals(nullptr);
  close(private_fd);
  close(dir_fd);
  private_fd = dir_fd = to_close = -1;
  private_name[0] = '\0';
}

}  // namespace

std::vector<left_scratch> remove_left_scratch(const std::string& dir,
                                              std::vector<std::string>* foreign) {
  std::vector<left_scratch> removed;
  const int parent = open_dir(dir);
  if (parent < 0)
    return removed;
  for (const std::string& name : names_in(parent)) {
    bool by_kill = false, not_ours = false;
    const int fd = left_behind(parent, name, &by_kill, &not_ours);
    if (not_ours)
      foreign->push_back(dir + name);
    if (fd < 0)
      continue;
    if (remove_private(parent, fd, name.c_str()))
      removed.push_back(left_scratch{dir + name, by_kill});
    close(fd);
  }
  close(parent);
  return removed;
}

scratch_outcome create_scratch(const std::string& dir, std::uint64_t length,
                               scratch_file* file, std::string* why) {
  // Blocked until the handler knows the names, so that no signal leaves them
  // behind.
  sigset_t all, old_mask;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &old_mask);
  int fd = -1;
  dir_fd = open_dir(dir);
  private_fd = dir_fd < 0 ? -1 : make_private(dir_fd, private_name);
  if (private_fd >= 0) {
    fd = openat(private_fd, file_name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      fchmod(fd, 0600);
      // Its lock is for runs of earlier versions, which looked at the file
      // alone; where it would shut NSPR out, the directory's lock says enough.
      if (!(private_locked && locks_are_enforced(fd)))
        flock(fd, LOCK_EX);
      to_close = fd;
      remove_on_ending_signals(remove_for_signal);
    } else {
      const int error = errno;
      remove_private(dir_fd, private_fd, private_name);
      errno = error;
    }
  }
  const int error = errno;
  if (fd < 0)
    forget_scratch();
  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  if (fd < 0) {
    *why = std::strerror(error);
    return scratch_not_made;
  }
  *file = scratch_file{dir + private_name + "/" + file_name, fd};
  if (keeps_no_holes(file->handle))
    return scratch_no_holes;
  if (!set_native_length(file->handle, length)) {
    const int length_error = errno;
    *why = std::strerror(length_error);
    return length_error == EFBIG ? scratch_too_long : scratch_unusable;
  }
  return scratch_made;
}

bool remove_scratch(scratch_file* file, std::string* why) {
  close(static_cast<int>(file->handle));
  to_close = -1;
  const bool removed = remove_private(dir_fd, private_fd, private_name);
  if (!removed) {
    *why = "could not remove the scratch directory " +
           file->path.substr(0, file->path.size() - sizeof file_name) + ": " +
           std::strerror(errno);
    // Told apart by the next run, which removes it: not a killed run's.
    fchmod(private_fd, 0500);
  }
  forget_scratch();
  return removed;
}

void remove_scratch_in_use() {
  if (private_fd < 0)
    return;
  scratch_file file{"", to_close};
  std::string ignored;
  remove_scratch(&file, &ignored);
}
