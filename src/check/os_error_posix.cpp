/*
 * Reads errno and sorts its values into the system's own causes and size limits, with the POSIX
 * names of the program's calls.
 */
#include "os_error.h"

#include <cerrno>
#include <cstring>

std::string os_error_text(int code) { return std::strerror(code); }

int last_os_error() { return errno; }

// A successful call need not reset errno, so an old value would look like a new failure.
void clear_os_error() { errno = 0; }

bool os_error_is_the_systems(int code) {
  const int causes[] = {EIO,    EINTR, ENOMEM, EACCES, EPERM,    ENODEV,
                        ENOSPC, EROFS, EAGAIN, ESTALE, ETIMEDOUT};
  for (const int cause : causes)
    if (code == cause)
      return true;
  return false;
}

bool os_error_is_a_size_limit(int code) {
  return code == EOVERFLOW || code == EFBIG || code == EINVAL;
}

const char own_seek_call[] = "lseek";
const char own_identity_call[] = "fstat";
const char own_read_call[] = "pread";
