/*
 * Builds and inspects the files and directories that the tests work on. The fixture makers
 * truncate a file, stretch it to full length without writing the gap, then lay the pattern over
 * the parts that matter, with pattern_at as the one definition of that pattern for writing and
 * checking alike. Helpers take a path and leave no stream open when they return, so what they
 * share is the file itself and the order of calls on it decides its final bytes.
 */
#include "scratch.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

const std::uint64_t mebibyte = 1 << 20;

std::fstream open_or_throw(const std::string& path, std::ios::openmode mode) {
  std::fstream file(path, mode | std::ios::binary);
  // A fstream reports a failed open only through its state, so it is turned into an exception
  // here. A caller that drops the returned stream has just created or emptied the file.
  if (!file)
    throw std::runtime_error("cannot open " + path);
  return file;
}

}  // namespace

std::string make_scratch_dir() {
  std::random_device random;
  for (;;) {
    const fs::path dir = fs::temp_directory_path() /
                         ("nspr-largefile-check-test-" + std::to_string(random()));
    // False means the name was already taken, so another number is tried; other failures throw and
    // end the loop.
    if (fs::create_directory(dir))
      return dir.string();
  }
}

void remove_tree(const std::string& path) {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing. A symbolic link is removed
  // itself, not what it points to.
  fs::remove_all(path, ignored);
}

unsigned mode_of(const std::string& path) {
  struct stat st;
  // The mask drops the file type and keeps setuid, setgid and sticky: 0100600 gives 0600.
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

std::uint64_t free_bytes(const std::string& path) {
  std::error_code error;
  const fs::space_info space = fs::space(path, error);
  return error ? 0 : space.available;
}

unsigned char pattern_at(std::uint64_t offset) {
  // Depends on the absolute offset alone, so pieces written separately agree: 0x1000F holds 0x0F,
  // and 0x100000000 holds 0 as offset 0 does.
  return static_cast<unsigned char>(offset % 256);
}

std::string pattern_bytes(std::uint64_t offset, std::uint64_t count) {
  std::string bytes(count, '\0');
  for (std::uint64_t i = 0; i < count; ++i)
    bytes[i] = static_cast<char>(pattern_at(offset + i));
  return bytes;
}

void write_pattern(const std::string& path, std::uint64_t offset,
                   std::uint64_t count) {
  write_bytes(path, offset, pattern_bytes(offset, count));
}

void write_bytes(const std::string& path, std::uint64_t offset,
                 const std::string& bytes) {
  if (!fs::exists(path))
    open_or_throw(path, std::ios::out);
  // Opening with in and out keeps the existing bytes but does not create a file, hence the step
  // before; out alone would empty it.
  std::fstream file = open_or_throw(path, std::ios::in | std::ios::out);
  file.seekp(static_cast<std::streamoff>(offset));
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a write that fails only then is still seen by the check below.
  file.close();
  if (!file)
    throw std::runtime_error("cannot write " + path);
}

void set_length(const std::string& path, std::uint64_t length) {
  fs::resize_file(path, length);
}

std::string read_bytes(const std::string& path, std::uint64_t offset,
                       std::uint64_t count) {
  std::fstream file = open_or_throw(path, std::ios::in);
  std::string bytes(count, '\0');
  file.seekg(static_cast<std::streamoff>(offset));
  file.read(&bytes[0], static_cast<std::streamsize>(count));
  // A read that meets the end of the file yields a shorter string, empty when offset is at or past
  // the end.
  bytes.resize(static_cast<std::size_t>(file.gcount()));
  return bytes;
}

std::uint64_t file_length(const std::string& path) {
  return fs::file_size(path);
}

std::uint64_t first_pattern_break(const std::string& path,
                                  std::uint64_t from) {
  std::fstream file = open_or_throw(path, std::ios::in);
  file.seekg(static_cast<std::streamoff>(from));
  std::string buffer(1 << 20, '\0');
  std::uint64_t offset = from;
  // The last, partial block makes read fail yet still has bytes to check, which gcount tells; the
  // read after it gives 0 and ends the loop.
  while (file.read(&buffer[0], static_cast<std::streamsize>(buffer.size())) ||
         file.gcount() > 0) {
    const std::size_t n = static_cast<std::size_t>(file.gcount());
    for (std::size_t i = 0; i < n; ++i, ++offset)
      if (static_cast<unsigned char>(buffer[i]) != pattern_at(offset))
        return offset;
  }
  return offset;
}

void make_sparse_test_file(const std::string& path,
                           const std::vector<byte_override>& wrong) {
  open_or_throw(path, std::ios::out | std::ios::trunc);
  // As the program makes it: the user's alone.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  set_length(path, five_gib);
  write_pattern(path, 0, mebibyte);
  write_pattern(path, 0x100000000, mebibyte);
  // Comes last so that the pattern cannot overwrite these bytes: {0x1000F, 0xAB} replaces the 0x0F
  // there.
  for (const byte_override& w : wrong)
    write_bytes(path, w.first, std::string(1, static_cast<char>(w.second)));
}

void make_short_test_file(const std::string& path, std::uint64_t length) {
  make_sparse_test_file(path);
  set_length(path, length);
  // At or below 1 MiB the pattern from the start already covers the whole file, and the
  // subtraction could wrap below zero.
  if (length > mebibyte)
    write_pattern(path, length - mebibyte, mebibyte);
}

std::vector<std::string> entries_of(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (const dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
        names.push_back(e->d_name);
    closedir(d);
  }
  return names;
}

#ifndef _WIN32
bool operator==(const file_state& a, const file_state& b) {
  return a.size == b.size && a.blocks == b.blocks && a.mode == b.mode &&
         a.changed_sec == b.changed_sec && a.changed_nsec == b.changed_nsec;
}

std::ostream& operator<<(std::ostream& out, const file_state& s) {
  // std::oct stays set on the stream, so std::dec must follow the mode or the time would print in
  // octal.
  return out << s.size << " bytes, " << s.blocks << " blocks, mode " << std::oct << s.mode
             << std::dec << ", changed at " << s.changed_sec << "." << s.changed_nsec;
}

file_state state_of(const std::string& path) {
  // Synced first: a file system that allocates as it writes back (ext4's
  // delayed allocation) may add an extent block to a fixture's count once its
  // bytes reach the disk, whenever that is on a busy machine.
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
  struct stat st;
  // stat needs no right to read the file, so one that could not be opened for the sync still gets
  // its state.
  if (stat(path.c_str(), &st) != 0)
    return file_state{0, 0, 0, 0, 0};
  return file_state{static_cast<long long>(st.st_size), static_cast<long long>(st.st_blocks),
                    static_cast<long long>(st.st_mode & 07777),
                    static_cast<long long>(st.st_mtim.tv_sec),
                    static_cast<long long>(st.st_mtim.tv_nsec)};
}
#endif
