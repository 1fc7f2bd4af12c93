#include "console.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

bool stderr_is_terminal() { return isatty(STDERR_FILENO) == 1; }

unsigned terminal_width(console_stream stream) {
  struct winsize size;
  if (ioctl(stream == standard_output ? STDOUT_FILENO : STDERR_FILENO, TIOCGWINSZ, &size) != 0)
    return 0;
  return size.ws_col;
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
