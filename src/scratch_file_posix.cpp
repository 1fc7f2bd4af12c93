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
// The signals that end a process by default and can be caught: SIGINT,
// SIGTERM and SIGHUP, and a crash inside a library.
const int ending_signals[] = {SIGINT, SIGTERM, SIGHUP,  SIGQUIT,
                              SIGSEGV, SIGBUS,  SIGABRT, SIGFPE};

// One scratch file at a time; its name stays in place for the handler, which
// may call nothing but async-signal-safe functions.
char to_remove[4096];

void remove_then_end(int sig) {
  unlink(to_remove);
  std::signal(sig, SIG_DFL);
  raise(sig);
}

void handle_ending_signals(void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (const int sig : ending_signals)
    sigaction(sig, &action, nullptr);
}

}  // namespace

bool create_scratch(const std::string& dir, std::uint64_t length,
                    scratch_file* file, std::string* why) {
  std::string path = dir + name_template;
  if (path.size() >= sizeof to_remove) {
    *why = std::strerror(ENAMETOOLONG);
    return false;
  }
  // Blocked until the handler knows the name, so that no signal leaves the
  // file behind.
  sigset_t all, before;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);
  const int fd = mkostemp(&path[0], O_CLOEXEC);  // 0600, O_EXCL
  if (fd >= 0) {
    std::memcpy(to_remove, path.c_str(), path.size() + 1);
    handle_ending_signals(remove_then_end);
  }
  const int error = errno;
  sigprocmask(SIG_SETMASK, &before, nullptr);
  if (fd < 0) {
    *why = std::strerror(error);
    return false;
  }
  *file = scratch_file{path, fd};
  if (!set_native_length(file->handle, length)) {
    *why = std::strerror(errno);
    remove_scratch(file);
    return false;
  }
  return true;
}

void remove_scratch(scratch_file* file) {
  unlink(file->path.c_str());
  close(static_cast<int>(file->handle));
  handle_ending_signals(SIG_DFL);
  to_remove[0] = '\0';
}
