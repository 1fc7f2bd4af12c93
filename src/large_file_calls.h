#ifndef NSPR_LARGEFILE_CHECK_LARGE_FILE_CALLS_H
#define NSPR_LARGEFILE_CHECK_LARGE_FILE_CALLS_H

#include <cstdint>
#include <string>

#include "scratch_file.h"

// NSPR's other large-file calls, beyond the probes: memory maps, the 64-bit
// sizes and seeks from elsewhere than the start, writes, and the 32-bit calls,
// which must refuse a file past 4 GiB or be exact, never cut it short. They
// run on a scratch file, never on the test file, whose pattern repeats every
// 256 bytes: there, the bytes the checks read differ from those 4 GiB lower,
// so that an offset cut to 32 bits shows.

// A scratch file as long as the test file.
const std::uint64_t scratch_length = 0x140000000;

// Writes the scratch's few regions: the test file's pattern (the byte at
// offset o holds o mod 256) wherever the probes or the checks read, and its
// complement 4 GiB lower. False when a write fails.
bool lay_out_scratch(const scratch_file& scratch);

// Writes one line per check to standard output, starting "ok " or "FAIL "
// and naming the call and the offset or size it concerns, and for a failure
// what happened. The scratch's length may change. Returns how many failed.
int check_large_file_calls(const scratch_file& scratch);

#endif
