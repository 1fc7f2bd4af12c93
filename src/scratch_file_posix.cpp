#include "scratch_file.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "native_file.h"

namespace {

const char name_template[] = "nspr-largefile-check-XXXXXX";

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

// One scratch file at a time; its name stays in place for the handler, which
// may call nothing but async-signal-safe functions.
char to_remove[4096];
// What each signal did before the handler took it; a signal the program was
// started with ignored, as nohup leaves SIGHUP, is left alone.
struct sigaction before[NSIG];
bool taken[NSIG];

void remove_then_end(int sig) {
  unlink(to_remove);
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

}  // namespace

scratch_outcome create_scratch(const std::string& dir, std::uint64_t length,
                               scratch_file* file, std::string* why) {
  std::string path = dir + name_template;
  if (path.size() >= sizeof to_remove) {
    *why = std::strerror(ENAMETOOLONG);
    return scratch_not_made;
  }
  // Blocked until the handler knows the name, so that no signal leaves the
  // file behind.
  sigset_t all, old_mask;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &old_mask);
  const int fd = mkostemp(&path[0], O_CLOEXEC);  // 0600, O_EXCL
  if (fd >= 0) {
    std::memcpy(to_remove, path.c_str(), path.size() + 1);
    take_ending_signals();
  }
  const int error = errno;
  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  if (fd < 0) {
    *why = std::strerror(error);
    return scratch_not_made;
  }
  *file = scratch_file{path, fd};
  if (!set_native_length(file->handle, length)) {
    const int length_error = errno;
    *why = std::strerror(length_error);
    remove_scratch(file);
    return length_error == EFBIG ? scratch_too_long : scratch_not_made;
  }
  return scratch_made;
}

void remove_scratch(scratch_file* file) {
  unlink(file->path.c_str());
  close(static_cast<int>(file->handle));
  give_back_ending_signals();
  to_remove[0] = '\0';
}
