#include "console.h"

#include <csignal>
#include <sys/ioctl.h>
#include <unistd.h>

bool stderr_is_terminal() { return isatty(STDERR_FILENO) == 1; }

unsigned terminal_width() {
  struct winsize size;
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0)
    return 0;
  return size.ws_col;
}

void ignore_broken_pipes() { std::signal(SIGPIPE, SIG_IGN); }
