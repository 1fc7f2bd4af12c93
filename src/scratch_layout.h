#ifndef NSPR_LARGEFILE_CHECK_SCRATCH_LAYOUT_H
#define NSPR_LARGEFILE_CHECK_SCRATCH_LAYOUT_H

#include <cstdint>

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

#endif
