#include "scratch_file.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "native_file.h"

namespace {

// The scratch file lives in a directory of its own, 0700, so that nobody
// else can put anything at its name; the file's lock says a run is using it.
const char dir_prefix[] = "nspr-largefile-check-";
const char file_name[] = "/scratch";

// Whether a signal's default action ends the process, as a stop request, a
// timer, a limit or a crash does, and the program can catch it. SIGPIPE and
// SIGXFSZ the program ignores; SIGKILL cannot be caught.
bool ends_by_default(int sig) {
  switch (sig) {
    case SIGKILL: case SIGSTOP: case SIGTSTP: case SIGTTIN: case SIGTTOU:
    case SIGCONT: case SIGCHLD: case SIGURG: case SIGWINCH: case SIGPIPE:
    case SIGXFSZ:
      return false;
    default:
      return true;
  }
}

// One scratch file at a time; its names stay in place for the handler, which
// may call nothing but async-signal-safe functions.
char to_remove[4096], dir_to_remove[4096];
// Closed first: a FUSE driver keeps an open file that is removed under a
// hidden name, and its directory would not be empty.
int to_close = -1;
// What each signal did before the handler took it; a signal the program was
// started with ignored, as nohup leaves SIGHUP, is left alone.
struct sigaction before[NSIG];
bool taken[NSIG];

void remove_then_end(int sig) {
  close(to_close);
  unlink(to_remove);
  rmdir(dir_to_remove);
  std::signal(sig, SIG_DFL);
  raise(sig);
}

void take_ending_signals() {
  struct sigaction action = {};
  action.sa_handler = remove_then_end;
  sigfillset(&action.sa_mask);
  for (int sig = 1; sig < NSIG; ++sig)
    taken[sig] = ends_by_default(sig) && sigaction(sig, nullptr, &before[sig]) == 0 &&
                 before[sig].sa_handler != SIG_IGN &&
                 sigaction(sig, &action, nullptr) == 0;
}

void give_back_ending_signals() {
  for (int sig = 1; sig < NSIG; ++sig)
    if (taken[sig])
      sigaction(sig, &before[sig], nullptr);
}

// The names in dir, . and .. among them.
std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (const dirent* e = readdir(d))
      names.push_back(e->d_name);
    closedir(d);
  }
  return names;
}

// A directory of the program's name with its scratch file in it and nothing
// else, the user's, that no live run holds: left by a run that was killed.
bool is_left_behind(const std::string& dir, const std::string& name) {
  if (name.compare(0, sizeof dir_prefix - 1, dir_prefix) != 0 ||
      name.size() != sizeof dir_prefix - 1 + 6)
    return false;
  const std::string path = dir + name;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
      st.st_uid != geteuid() || (st.st_mode & 07777) != 0700 ||
      names_in(path).size() != 3)
    return false;
  const int fd = open((path + file_name).c_str(),
                      O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return false;
  const bool free = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                    flock(fd, LOCK_EX | LOCK_NB) == 0;
  close(fd);
  return free;
}

}  // namespace

std::vector<std::string> remove_left_scratch(const std::string& dir) {
  std::vector<std::string> removed;
  for (const std::string& name : names_in(dir))
    if (is_left_behind(dir, name) && unlink((dir + name + file_name).c_str()) == 0 &&
        rmdir((dir + name).c_str()) == 0)
      removed.push_back(dir + name);
  return removed;
}

scratch_outcome create_scratch(const std::string& dir, std::uint64_t length,
                               scratch_file* file, std::string* why) {
  std::string private_dir = dir + dir_prefix + "XXXXXX";
  if (private_dir.size() + sizeof file_name >= sizeof to_remove) {
    *why = std::strerror(ENAMETOOLONG);
    return scratch_not_made;
  }
  // Blocked until the handler knows the names, so that no signal leaves them
  // behind.
  sigset_t all, old_mask;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &old_mask);
  int fd = -1;
  if (mkdtemp(&private_dir[0])) {  // 0700
    const std::string path = private_dir + file_name;
    fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      flock(fd, LOCK_EX);
      to_close = fd;
      std::memcpy(to_remove, path.c_str(), path.size() + 1);
      std::memcpy(dir_to_remove, private_dir.c_str(), private_dir.size() + 1);
      take_ending_signals();
    } else {
      const int error = errno;
      rmdir(private_dir.c_str());
      errno = error;
    }
  }
  const int error = errno;
  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  if (fd < 0) {
    *why = std::strerror(error);
    return scratch_not_made;
  }
  *file = scratch_file{private_dir + file_name, fd};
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
  const std::string dir = file->path.substr(0, file->path.size() - (sizeof file_name - 1));
  close(static_cast<int>(file->handle));
  const bool removed = unlink(file->path.c_str()) == 0 && rmdir(dir.c_str()) == 0;
  if (!removed)
    *why = "could not remove the scratch directory " + dir + ": " + std::strerror(errno);
  give_back_ending_signals();
  to_remove[0] = dir_to_remove[0] = '\0';
  to_close = -1;
  return removed;
}

void remove_scratch_in_use() {
  scratch_file file{to_remove, to_close};
  std::string ignored;
  if (to_remove[0] != '\0')
    remove_scratch(&file, &ignored);
}
