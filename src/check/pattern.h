#ifndef NSPR_LARGEFILE_CHECK_PATTERN_H
#define NSPR_LARGEFILE_CHECK_PATTERN_H

#include <cstdint>

// What every check judges against: the test file, in which the byte at
// offset o holds o mod 256, 5 GiB long so that the reads just past 4 GiB need
// offsets of more than 32 bits.

const std::uint64_t pattern_period = 256;
const std::uint64_t test_file_length = 0x140000000;

inline unsigned char pattern_byte(std::uint64_t offset) {
  return static_cast<unsigned char>(offset % pattern_period);
}

#endif
