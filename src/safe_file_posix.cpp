#include "safe_file.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char symbolic_link[] = "it is a symbolic link";

const char* refusal_of(const struct stat& st) {
  if (S_ISLNK(st.st_mode))
    return symbolic_link;
  if (!S_ISREG(st.st_mode))
    return "it is not a regular file";
  if (st.st_uid != geteuid())
    return "it belongs to another user";
  if (st.st_nlink != 1)
    return "it has other hard links";
  return nullptr;
}

}  // namespace

const char* refusal_at(const std::string& path, std::uint64_t* length) {
  struct stat st;
  *length = 0;
  if (lstat(path.c_str(), &st) != 0)
    return nullptr;
  *length = static_cast<std::uint64_t>(st.st_size);
  return refusal_of(st);
}

std::FILE* open_for_append(const std::string& path, const char** refusal) {
  *refusal = nullptr;
  // A file size limit below 5 GiB is one of the things the check is there to
  // find: let the write fail with EFBIG rather than SIGXFSZ end the process.
  std::signal(SIGXFSZ, SIG_IGN);
  // O_NONBLOCK keeps a FIFO swapped in since refusal_at() from stalling the
  // open; it is cleared again once the file is known to be a regular one.
  const int fd = open(path.c_str(),
                      O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NOCTTY |
                          O_NONBLOCK | O_CLOEXEC,
                      0644);
  if (fd < 0) {
    if (errno == ELOOP)
      *refusal = symbolic_link;
    return nullptr;
  }
  struct stat st;
  std::FILE* file = nullptr;
  if (fstat(fd, &st) == 0 && (*refusal = refusal_of(st)) == nullptr &&
      fcntl(fd, F_SETFL, O_APPEND) == 0)
    file = fdopen(fd, "ab");
  if (!file)
    close(fd);
  return file;
}

bool lock_for_writing(std::FILE* file, bool wait) {
  const int operation = wait ? LOCK_EX : LOCK_EX | LOCK_NB;
  int result;
  do
    result = flock(fileno(file), operation);
  while (result != 0 && errno == EINTR);
  return result == 0;
}

bool length_of(std::FILE* file, std::uint64_t* length) {
  struct stat st;
  if (fstat(fileno(file), &st) != 0)
    return false;
  *length = static_cast<std::uint64_t>(st.st_size);
  return true;
}
