#ifndef NSPR_LARGEFILE_CHECK_TEST_FILE_H
#define NSPR_LARGEFILE_CHECK_TEST_FILE_H

#include <cstdint>
#include <string>

// Name of the test file in the temporary directory.
extern const char test_file_name[];

// 5 GiB: long enough that reads just past 4 GiB need offsets of over 32 bits.
const std::uint64_t test_file_length = 0x140000000;

// Makes the file at path hold at least `length` bytes of the pattern in which
// the byte at offset o is o mod 256: creates it when missing, completes it from
// its current length when shorter, and leaves a long enough file alone without
// reading it or taking its lock. While another run writes the file, waits for
// it to finish. Returns false, with *refusal set, when what is at path must not
// be written through; writing nothing. A file that cannot be created or
// written is left for the reads to find out about. With show_progress, how
// the writing goes is shown on standard error.
bool prepare_test_file(const std::string& path, bool show_progress,
                       std::string* refusal,
                       std::uint64_t length = test_file_length);

#endif
