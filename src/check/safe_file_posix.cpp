/*
 * Opens, judges, locks, measures and replaces the test file through POSIX calls. A name is first
 * looked at with lstat, but open_for_append and replace_file both go through open_judged, which
 * judges again on the descriptor, since the name may change in between. The remaining functions
 * work on the open stream's descriptor, and no state is kept here between calls.
 */
#include "safe_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char symbolic_link[] = "it is a symbolic link";
// Others cannot open the file, so they cannot take its lock or read it.
const mode_t own_mode = 0600;

const char* refusal_of(const struct stat& st) {
  // Only an lstat result can show a link; for an open, O_NOFOLLOW reports it as ELOOP instead.
  if (S_ISLNK(st.st_mode))
    return symbolic_link;
  if (!S_ISREG(st.st_mode))
    return "it is not a regular file";
  if (st.st_uid != geteuid())
    return "it belongs to another user; give another directory";
  if (st.st_nlink != 1)
    return "it has other hard links";
  return nullptr;
}

file_id id_from(const struct stat& st) {
  return file_id{static_cast<std::uint64_t>(st.st_dev),
                 static_cast<std::uint64_t>(st.st_ino)};
}

// O_NONBLOCK keeps a FIFO swapped in since refusal_at() from stalling the
// open; it is cleared again once the file is known to be a regular one.
std::FILE* open_judged(const std::string& path, int flags, const char** refusal,
                       std::string* failure) {
  *refusal = nullptr;
  const int fd = open(path.c_str(),
                      flags | O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW |
                          O_NOCTTY | O_NONBLOCK | O_CLOEXEC,
                      own_mode);
  if (fd < 0) {
    if (errno == ELOOP)
      *refusal = symbolic_link;
    else
      *failure = std::strerror(errno);
    return nullptr;
  }
  struct stat st;
  std::FILE* file = nullptr;
  // F_SETFL replaces the status flags as a whole, so O_APPEND is named again; otherwise clearing
  // O_NONBLOCK would drop it too.
  if (fstat(fd, &st) != 0)
    *failure = std::strerror(errno);
  else if ((*refusal = refusal_of(st)) == nullptr &&
           (fcntl(fd, F_SETFL, O_APPEND) != 0 || !(file = fdopen(fd, "a+b"))))
    *failure = std::strerror(errno);
  // fdopen takes over the descriptor only when it succeeds, so a refusal or a failure closes it
  // here.
  if (!file)
    close(fd);
  return file;
}

mode_t mode_of(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 ? st.st_mode & 07777 : own_mode;
}

}  // namespace

const char* refusal_at(const std::string& path, found_file* found) {
  struct stat st;
  *found = found_file{false, 0, {0, 0}};
  if (lstat(path.c_str(), &st) != 0)
    return nullptr;
  *found = found_file{true, static_cast<std::uint64_t>(st.st_size), id_from(st)};
  return refusal_of(st);
}

std::FILE* open_for_append(const std::string& path, const char** refusal,
                           std::string* failure) {
  return open_judged(path, 0, refusal, failure);
}

bool others_may_have_opened(std::FILE* file) {
  const int fd = fileno(file);
  const mode_t mode = mode_of(fd);
  if (mode == own_mode)
    return false;
  // A file system without modes of its own refuses the change, or makes
  // none; its mount options decide who may open the file.
  fchmod(fd, own_mode);
  // The mode is read back to see whether the change took: 0644 that became 0600 gives true, 0700
  // gives false as it had no bits for others, and a mode that stayed 0755 gives false.
  return (mode & 077) && mode_of(fd) == own_mode;
}

std::FILE* replace_file(const std::string& path, std::FILE* old,
                        std::string* failure) {
  struct stat at_name, opened;
  // Compared while old is still open, as its inode number cannot pass to a new file until then.
  const bool same = lstat(path.c_str(), &at_name) == 0 &&
                    fstat(fileno(old), &opened) == 0 &&
                    id_from(at_name) == id_from(opened);
  std::fclose(old);
  if (!same) {
    *failure = "it was replaced while it was looked at";
    return nullptr;
  }
  if (unlink(path.c_str()) != 0) {
    *failure = std::strerror(errno);
    return nullptr;
  }
  const char* refusal = nullptr;
  // O_EXCL makes the open fail if anything, even a link, has taken the name since the unlink.
  std::FILE* file = open_judged(path, O_EXCL, &refusal, failure);
  if (refusal)
    *failure = refusal;
  return file;
}

lock_result try_lock_for_writing(std::FILE* file) {
  int result;
  do
    result = flock(fileno(file), LOCK_EX | LOCK_NB);
  while (result != 0 && errno == EINTR);
  if (result == 0)
    return lock_taken;
  return errno == EWOULDBLOCK ? lock_held : lock_unsupported;
}

bool length_of(std::FILE* file, std::uint64_t* length) {
  struct stat st;
  if (fstat(fileno(file), &st) != 0)
    return false;
  *length = static_cast<std::uint64_t>(st.st_size);
  return true;
}

bool written_of(std::FILE* file, std::uint64_t* bytes) {
  struct stat st;
  if (fstat(fileno(file), &st) != 0)
    return false;
  // st_blocks counts units of 512 bytes here: 8 blocks are 4096 bytes, so a 100-byte file gives
  // 100, and a sparse one of 1 MiB gives 4096.
  const std::uint64_t room = static_cast<std::uint64_t>(st.st_blocks) * 512;
  *bytes = std::min(static_cast<std::uint64_t>(st.st_size), room);
  return true;
}

bool id_of(std::FILE* file, file_id* id) {
  return id_of_handle(fileno(file), id);
}

std::int64_t native_handle_of(std::FILE* file) { return fileno(file); }
