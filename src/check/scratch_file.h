#ifndef NSPR_LARGEFILE_CHECK_SCRATCH_FILE_H
#define NSPR_LARGEFILE_CHECK_SCRATCH_FILE_H

#include <cstdint>
#include <string>
#include <vector>

#include "pattern.h"

// As long as the test file, and sparse but for a few regions, written before
// any check runs, so that no check needs new room. Each region holds words
// that name their own place: the 8 bytes at offset o hold o rounded down to
// 8, little-endian, so that no region can pass for another, however far
// apart. Only the 256 bytes the probes read in keep the test file's pattern
// (the byte at o is o mod 256); below 4 GiB, where an offset cut to 32 bits
// would land, the probes' block past 4 GiB has its complement. Every region
// spans the largest memory map alignment, Windows' 64 KiB.
const std::uint64_t scratch_length = test_file_length;
const std::uint64_t scratch_region_size = 0x10000;
const std::uint64_t four_gib = std::uint64_t{1} << 32;
const std::uint64_t probed_low = 0x10000, probed_high = four_gib;
const std::uint64_t probed_block_size = 256;
const std::uint64_t scratch_above_4_gib = 0x100030000;
const std::uint64_t scratch_written_at = 0x100060000;
// The probes' places and the checks', and where each of those past 4 GiB
// lands when its offset is cut to 32 bits.
constexpr std::uint64_t scratch_regions[] = {
    probed_low,  0x80000000,          scratch_written_at - four_gib,
    probed_high, scratch_above_4_gib, scratch_written_at,
    probed_high - four_gib, scratch_above_4_gib - four_gib};

// Whether the byte at offset is one the probes may read in a laid-out
// scratch: in a probed block.
constexpr bool scratch_holds_pattern(std::uint64_t offset) {
  return (offset >= probed_low && offset < probed_low + probed_block_size) ||
         (offset >= probed_high && offset < probed_high + probed_block_size);
}

// The byte at offset in a laid-out scratch, within its regions.
unsigned char scratch_byte(std::uint64_t offset);

// Writes the regions into the scratch file open at the native handle,
// scratch_length bytes long. False when a write fails.
bool lay_out_scratch(std::int64_t handle);

// A file of the program's own for checks that must not touch the test file:
// made exclusively, the user's alone (0600, and its directory 0700, whatever
// the umask), in a directory of its own inside the directory used that no
// one else can write, and removed again however the run ends, short of
// SIGKILL; what SIGKILL leaves, the next run removes. On POSIX all of it is
// made and removed through descriptors of those directories.
struct scratch_file {
  std::string path;
  std::int64_t handle;  // native, open for reading and writing
};

// Whether the file system under the empty file at handle keeps no holes: a
// byte written far into it takes the room before it. The file keeps that
// byte, a zero, and the length it gave it. False where that cannot be told.
bool keeps_no_holes(std::int64_t handle);

enum scratch_outcome {
  scratch_made,
  scratch_not_made,  // nothing is left; *why says why
  // Made, but of no use, and to be removed:
  scratch_unusable,  // it cannot be made that long; *why says why
  scratch_too_long,  // a limit on file size is below the length asked for
  scratch_no_holes,  // the file system keeps no holes: it would take all of
                     // its length (FAT, exFAT, some FUSE drivers)
};

// Creates the file in dir (which ends in a separator), `length` bytes long
// and sparse: nothing is written but what is written through the handle. A
// byte written far into it first, and the room that took, tell whether the
// file system keeps holes; where it keeps none, no more is written. From then
// on a signal that ends the process removes it first.
scratch_outcome create_scratch(const std::string& dir, std::uint64_t length,
                               scratch_file* file, std::string* why);

// Closes and removes it; false, with *why set to the line that says so, when
// it cannot be removed.
bool remove_scratch(scratch_file* file, std::string* why);

// Removes the scratch file in use, if there is one, for a run that must end
// at once (out of memory), as an ending signal would.
void remove_scratch_in_use();

// Whether the file at handle is one a run may have left as its scratch: of a
// length it has as it is made (empty, or as long as the probe for holes
// makes it) or scratch_length long, with the region the probes read past
// 64 KiB holding the layout's bytes, or zeros where the run had not written
// yet. A file of anyone else's is none.
bool holds_scratch_layout(std::int64_t handle);

// A scratch directory an earlier run left: one killed, or one whose removal
// failed.
struct left_scratch {
  std::string path;
  bool killed;
};

// Removes what earlier runs left of their scratch files in dir, and returns
// what it removed: a scratch directory of the user's that no live run holds,
// empty, or with a scratch file in it (holds_scratch_layout), or only the
// hidden names a FUSE driver gives removed files. A directory of a scratch
// directory's name that holds anything else is left alone, and its path goes
// to *foreign. Where nothing is left or can be told, nothing is done.
std::vector<left_scratch> remove_left_scratch(const std::string& dir,
                                              std::vector<std::string>* foreign);

#endif
