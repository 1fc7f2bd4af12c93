/*
 * Builds, fills and reads back the tests' files, whose lengths and offsets go past 4 GiB, through
 * plain POSIX calls. Writers and checker share one rule, pattern_at, so the right value of a byte
 * follows from its offset alone. A file that cannot be opened, written or measured ends in
 * std::runtime_error, while free_bytes answers a failure with 0.
 */
#include "scratch.h"

#include <cstdlib>
#include <fcntl.h>
#include <ftw.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

const std::uint64_t five_gib = 0x140000000;

int open_or_throw(const std::string& path, int flags) {
  const int fd = open(path.c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0)
    throw std::runtime_error("cannot open " + path);
  return fd;
}

int remove_entry(const char* path, const struct stat*, int, struct FTW*) {
  return remove(path);
}

}  // namespace

std::string make_scratch_dir() {
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. mkdtemp replaces the X's in place, so templ then holds the
  // directory's real name.
  std::string templ = std::string(base && *base ? base : "/tmp") +
                      "/nspr-largefile-check-test.XXXXXX";
  if (!mkdtemp(&templ[0]))
    throw std::runtime_error("mkdtemp failed for " + templ);
  return templ;
}

void remove_tree(const std::string& path) {
  // FTW_DEPTH visits a directory after its contents, so it is empty when removed; FTW_PHYS removes
  // symbolic links without following them.
  nftw(path.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

std::uint64_t free_bytes(const std::string& path) {
  struct statvfs vfs;
  if (statvfs(path.c_str(), &vfs) != 0)
    return 0;
  // Widened before multiplying, so that the product cannot wrap where the fields are 32 bits wide.
  return std::uint64_t{vfs.f_bavail} * vfs.f_frsize;
}

unsigned char pattern_at(std::uint64_t offset) {
  return static_cast<unsigned char>(offset % 256);
}

void write_pattern(const std::string& path, std::uint64_t offset,
                   std::uint64_t count) {
  std::string bytes(count, '\0');
  for (std::uint64_t i = 0; i < count; ++i)
    bytes[i] = static_cast<char>(pattern_at(offset + i));
  write_bytes(path, offset, bytes);
}

void write_bytes(const std::string& path, std::uint64_t offset,
                 const std::string& bytes) {
  const int fd = open_or_throw(path, O_WRONLY | O_CREAT);
  // Without O_TRUNC the bytes around the range survive; starting past the end leaves a hole that
  // reads as zeros.
  const ssize_t n = pwrite(fd, bytes.data(), bytes.size(),
                           static_cast<off_t>(offset));
  close(fd);
  if (n != static_cast<ssize_t>(bytes.size()))
    throw std::runtime_error("cannot write " + path);
}

void set_length(const std::string& path, std::uint64_t length) {
  if (truncate(path.c_str(), static_cast<off_t>(length)) != 0)
    throw std::runtime_error("cannot set the length of " + path);
}

std::string read_bytes(const std::string& path, std::uint64_t offset,
                       std::uint64_t count) {
  const int fd = open_or_throw(path, O_RDONLY);
  std::string bytes(count, '\0');
  const ssize_t n = pread(fd, &bytes[0], count, static_cast<off_t>(offset));
  close(fd);
  // Cut to what was read: asking for 16 bytes 10 before the end gives 10, and a failed read gives
  // none.
  bytes.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
  return bytes;
}

std::uint64_t file_length(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0)
    throw std::runtime_error("cannot stat " + path);
  return static_cast<std::uint64_t>(st.st_size);
}

std::uint64_t first_pattern_break(const std::string& path) {
  const int fd = open_or_throw(path, O_RDONLY);
  std::vector<unsigned char> buffer(1 << 20);
  std::uint64_t offset = 0;
  for (;;) {
    const ssize_t n = read(fd, buffer.data(), buffer.size());
    if (n <= 0)
      break;
    // offset runs on across buffers, so 1000 intact bytes return 1000, the file's length.
    for (ssize_t i = 0; i < n; ++i, ++offset) {
      if (buffer[i] != pattern_at(offset)) {
        close(fd);
        return offset;
      }
    }
  }
  close(fd);
  return offset;
}

void make_sparse_test_file(const std::string& path,
                           const std::vector<byte_override>& wrong) {
  close(open_or_throw(path, O_WRONLY | O_CREAT | O_TRUNC));
  set_length(path, five_gib);
  write_pattern(path, 0, 0x10100);
  write_pattern(path, 0x100000000, 0x100);
  // Must follow the pattern, which would overwrite these bytes: at 0x1000F, 0xAB replaces 0x0F.
  for (const byte_override& w : wrong)
    write_bytes(path, w.first, std::string(1, static_cast<char>(w.second)));
}
