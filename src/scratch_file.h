#ifndef NSPR_LARGEFILE_CHECK_SCRATCH_FILE_H
#define NSPR_LARGEFILE_CHECK_SCRATCH_FILE_H

#include <cstdint>
#include <string>
#include <vector>

#include "test_pattern.h"

// A file of the program's own for checks that must not touch the test file:
// made exclusively, the user's alone, in a directory of its own inside the
// directory used that no one else can write, and removed again however the
// run ends, short of SIGKILL; what SIGKILL leaves, the next run removes.
struct scratch_file {
  std::string path;
  std::int64_t handle;  // native, open for reading and writing
};

// As long as the test file, and sparse but for a few regions: those hold the
// test file's pattern, and the ones past 4 GiB have its complement 4 GiB
// lower, so that an offset cut to 32 bits shows (in the test file itself the
// pattern repeats every 256 bytes and cannot show it). Every region spans the
// largest memory map alignment, Windows' 64 KiB.
const std::uint64_t scratch_length = test_file_length;
const std::uint64_t scratch_region_size = 0x10000;
const std::uint64_t four_gib = std::uint64_t{1} << 32;
const std::uint64_t scratch_below_4_gib = 0xFFFF0000;
const std::uint64_t scratch_above_4_gib = 0x100030000;
constexpr std::uint64_t scratch_regions[] = {
    0x10000, 0x80000000, scratch_below_4_gib, four_gib, scratch_above_4_gib};

// Whether the byte at offset is one of the pattern's in a laid-out scratch.
constexpr bool scratch_holds_pattern(std::uint64_t offset) {
  for (const std::uint64_t start : scratch_regions)
    if (offset >= start && offset < start + scratch_region_size)
      return true;
  return false;
}

enum scratch_outcome {
  scratch_made,
  scratch_not_made,  // *why says why
  scratch_too_long,  // a limit on file size is below the length asked for
};

// Creates the file in dir (which ends in a separator), `length` bytes long
// and sparse where the file system can be: nothing is written but what is
// written through the handle. From then on a signal that ends the process
// removes it first. Where it cannot be made, nothing is left, and *why is the
// system's reason.
scratch_outcome create_scratch(const std::string& dir, std::uint64_t length,
                               scratch_file* file, std::string* why);

// Writes the regions into a scratch file scratch_length bytes long. False
// when a write fails.
bool lay_out_scratch(const scratch_file& file);

// Closes and removes it; false, with *why set to the line that says so, when
// it cannot be removed.
bool remove_scratch(scratch_file* file, std::string* why);

// Removes what runs that were killed left of their scratch files in dir, and
// returns what it removed: a scratch directory of the user's that no live
// run holds. Where nothing is left or can be told, nothing is done.
std::vector<std::string> remove_left_scratch(const std::string& dir);

#endif
