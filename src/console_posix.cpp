#include "console.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

const int stop_signals[] = {SIGINT, SIGTERM, SIGHUP};
volatile std::sig_atomic_t caught = 0;

void note_signal(int sig) { caught = sig; }

void handle_stop_signals(void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // The writes are not interrupted; the writing looks between two of them.
  action.sa_flags = SA_RESTART;
  for (const int sig : stop_signals) {
    struct sigaction now;
    if (sigaction(sig, nullptr, &now) == 0 && now.sa_handler != SIG_IGN)
      sigaction(sig, &action, nullptr);
  }
}

}  // namespace

bool stderr_is_terminal() { return isatty(STDERR_FILENO) == 1; }

unsigned terminal_width(console_stream stream) {
  struct winsize size;
  if (ioctl(stream == standard_output ? STDOUT_FILENO : STDERR_FILENO, TIOCGWINSZ, &size) != 0)
    return 0;
  return size.ws_col;
}

void ignore_write_signals() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

// Read-only, so that a write to a closed stream fails as lost output; where
// there is no /dev/null (an empty /dev), the root directory does as well.
bool fill_closed_standard_streams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      int filler = open("/dev/null", O_RDONLY);
      if (filler < 0)
        filler = open("/", O_PATH | O_DIRECTORY);
      if (filler < 0)
        return false;
      if (filler != fd) {
        dup2(filler, fd);
        close(filler);
      }
    }
  return true;
}

void catch_stop_signals() { handle_stop_signals(note_signal); }

void release_stop_signals() { handle_stop_signals(SIG_DFL); }

int stop_signal() { return caught; }

std::string signal_text(int sig) { return strsignal(sig); }

void end_by_signal(int sig) {
  std::signal(sig, SIG_DFL);
  sigset_t just_it;
  sigemptyset(&just_it);
  sigaddset(&just_it, sig);
  sigprocmask(SIG_UNBLOCK, &just_it, nullptr);
  raise(sig);
  _exit(128 + sig);
}
