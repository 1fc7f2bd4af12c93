#ifndef NSPR_LARGEFILE_CHECK_PATTERN_FILE_H
#define NSPR_LARGEFILE_CHECK_PATTERN_FILE_H

#include <cstdint>
#include <string>

#include "safe_file.h"

// Name of the test file in the temporary directory.
extern const char test_file_name[];

// 5 GiB: long enough that reads just past 4 GiB need offsets of over 32 bits.
const std::uint64_t test_file_length = 0x140000000;

enum preparation_outcome {
  file_ready,       // long enough, as it was found or as it was written
  file_refused,     // what is at the name must not be written through
  file_not_opened,  // it could not be created, or opened to be completed
  writing_limited,  // the writing stopped at a limit on file size (EFBIG)
  writing_stopped,  // the writing stopped short for another reason
};

struct preparation {
  preparation_outcome outcome;
  // The refusal, or the system's reason the file could not be opened.
  std::string why;
  // With file_not_opened: whether a short file was there to be completed.
  bool completing;
  // The file that was judged by its name or written through.
  file_id id;
};

// Makes the file at path hold at least `length` bytes of the pattern in which
// the byte at offset o is o mod 256: creates it when missing, completes it from
// its current length when shorter, and leaves a long enough file alone without
// reading it or taking its lock. While another run writes the file, waits for
// it to finish. With show_progress, how the writing goes is shown on standard
// error; a writing that stops short says where and why there in any case.
preparation prepare_test_file(const std::string& path, bool show_progress,
                              std::uint64_t length = test_file_length);

#endif
