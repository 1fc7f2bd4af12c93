/*
 * Asks about an open file, and reads, writes and flushes it, by direct system calls on the
 * descriptor the 64-bit handle is narrowed to. The figures asked for go out through pointers that
 * stay untouched on failure. Reads and writes carry their own offset, so they can be mixed with
 * checks of the descriptor's position.
 */
#include "native_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

bool id_of_handle(std::int64_t handle, file_id* id) {
  struct stat st;
  if (fstat(static_cast<int>(handle), &st) != 0)
    return false;
  *id = file_id{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  return true;
}

bool native_position(std::int64_t handle, std::uint64_t* position) {
  const off_t at = lseek(static_cast<int>(handle), 0, SEEK_CUR);
  if (at < 0)
    return false;
  *position = static_cast<std::uint64_t>(at);
  return true;
}

bool native_seek(std::int64_t handle, std::uint64_t offset) {
  return lseek(static_cast<int>(handle), static_cast<off_t>(offset), SEEK_SET) >= 0;
}

bool set_native_length(std::int64_t handle, std::uint64_t length) {
  return ftruncate(static_cast<int>(handle), static_cast<off_t>(length)) == 0;
}

bool native_length(std::int64_t handle, std::uint64_t* length) {
  struct stat st;
  if (fstat(static_cast<int>(handle), &st) != 0)
    return false;
  *length = static_cast<std::uint64_t>(st.st_size);
  return true;
}

// Some file systems count the room a write takes only once it is on disk.
bool native_allocated(std::int64_t handle, std::uint64_t* bytes, bool synced) {
  // st_blocks counts units of 512 bytes whatever the file system's block size, so 8 blocks make
  // 4096 bytes.
  struct stat st;
  if ((synced && fsync(static_cast<int>(handle)) != 0) ||
      fstat(static_cast<int>(handle), &st) != 0)
    return false;
  *bytes = static_cast<std::uint64_t>(st.st_blocks) * 512;
  return true;
}

bool native_free_space(std::int64_t handle, std::uint64_t* bytes) {
  struct statvfs fs;
  // f_bavail leaves out blocks reserved for the superuser, and f_frsize is the unit it is counted
  // in.
  if (fstatvfs(static_cast<int>(handle), &fs) != 0 || fs.f_blocks == 0)
    return false;
  *bytes = static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
  return true;
}

// A file system that cannot tell puts the only hole at the end.
bool native_hole_before(std::int64_t handle, std::uint64_t offset) {
#ifdef SEEK_HOLE
  // With no hole in a file of 4096 bytes this gives 4096, so an offset of 4096 answers false.
  const off_t hole = lseek(static_cast<int>(handle), 0, SEEK_HOLE);
  // The search moves the position, which is left at the start and not where it was.
  lseek(static_cast<int>(handle), 0, SEEK_SET);
  return hole >= 0 && static_cast<std::uint64_t>(hole) < offset;
#else
  (void)handle;
  (void)offset;
  return false;
#endif
}

std::int64_t read_at(std::int64_t handle, std::uint64_t offset, void* buffer,
                     std::size_t count) {
  // A signal before any byte is read repeats the call; a short count is returned as it is, and 0
  // means the end.
  ssize_t n;
  do
    n = pread(static_cast<int>(handle), buffer, count, static_cast<off_t>(offset));
  while (n < 0 && errno == EINTR);
  return n;
}

bool write_at(std::int64_t handle, std::uint64_t offset, const void* data,
              std::size_t count) {
  ssize_t n;
  do
    n = pwrite(static_cast<int>(handle), data, count, static_cast<off_t>(offset));
  while (n < 0 && errno == EINTR);
  // A short write counts as a failure, though its bytes are in the file.
  return n >= 0 && static_cast<std::size_t>(n) == count;
}

void start_write_out(std::int64_t handle, std::uint64_t offset, std::uint64_t count) {
  sync_file_range(static_cast<int>(handle), static_cast<off_t>(offset),
                  static_cast<off_t>(count), SYNC_FILE_RANGE_WRITE);
}

void end_write_out(std::int64_t handle, std::uint64_t offset, std::uint64_t count) {
  const int fd = static_cast<int>(handle);
  // The wait comes before the drop because POSIX_FADV_DONTNEED leaves pages that are still dirty
  // in the cache.
  sync_file_range(fd, static_cast<off_t>(offset), static_cast<off_t>(count),
                  SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                      SYNC_FILE_RANGE_WAIT_AFTER);
  posix_fadvise(fd, static_cast<off_t>(offset), static_cast<off_t>(count), POSIX_FADV_DONTNEED);
}

bool sync_data(std::int64_t handle) {
  int result;
  do
    result = fdatasync(static_cast<int>(handle));
  while (result != 0 && errno == EINTR);
  return result == 0;
}
