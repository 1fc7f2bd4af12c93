#ifndef NSPR_LARGEFILE_CHECK_TESTS_SCRATCH_H
#define NSPR_LARGEFILE_CHECK_TESTS_SCRATCH_H

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// Helpers shared by the tests: scratch directories and test file fixtures.

// The length of a complete test file, and where offsets need 33 bits.
const std::uint64_t five_gib = 0x140000000;
const std::uint64_t four_gib = 0x100000000;

// A new empty directory inside the tests' own temporary directory.
std::string make_scratch_dir();
// Removes a directory and everything in it.
void remove_tree(const std::string& path);
// The names in a directory, but . and .., in the order the system gives.
std::vector<std::string> entries_of(const std::string& dir);
// Free bytes on the file system holding path.
std::uint64_t free_bytes(const std::string& path);

// The test file's pattern byte at offset.
unsigned char pattern_at(std::uint64_t offset);
// The `count` bytes of pattern from offset on.
std::string pattern_bytes(std::uint64_t offset, std::uint64_t count);
// Writes `count` bytes of pattern into path at offset, creating it if needed.
void write_pattern(const std::string& path, std::uint64_t offset,
                   std::uint64_t count);
// Writes raw bytes into path at offset, creating it if needed.
void write_bytes(const std::string& path, std::uint64_t offset,
                 const std::string& bytes);
void set_length(const std::string& path, std::uint64_t length);
std::string read_bytes(const std::string& path, std::uint64_t offset,
                       std::uint64_t count);
std::uint64_t file_length(const std::string& path);

// The permission bits of what is at path; 0 when nothing is.
unsigned mode_of(const std::string& path);
// Offset of the first byte of path from `from` on that breaks the pattern, or
// the file's length.
std::uint64_t first_pattern_break(const std::string& path,
                                  std::uint64_t from = 0);

// What tells that a run left a file as it was: its length, the room it
// takes, its mode and the time of its last change (POSIX only).
struct file_state {
  long long size, blocks, mode, changed_sec, changed_nsec;
};
bool operator==(const file_state& a, const file_state& b);
std::ostream& operator<<(std::ostream& out, const file_state& s);
// All zeros when there is no file at path.
file_state state_of(const std::string& path);

using byte_override = std::pair<std::uint64_t, unsigned char>;
// A sparse 5 GiB test file of mode 0600 holding the pattern in its first MiB
// and in the MiB from 4 GiB on, where the probes past 4 GiB read, then the
// given wrong bytes.
void make_sparse_test_file(const std::string& path,
                           const std::vector<byte_override>& wrong = {});
// The same file cut short at length, as an interrupted first run leaves it:
// the pattern in its last MiB too, which a run looks at before completing it.
void make_short_test_file(const std::string& path, std::uint64_t length);

#endif
