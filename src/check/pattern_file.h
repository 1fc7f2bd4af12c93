#ifndef NSPR_LARGEFILE_CHECK_PATTERN_FILE_H
#define NSPR_LARGEFILE_CHECK_PATTERN_FILE_H

#include <chrono>
#include <cstdint>
#include <string>

#include "pattern.h"
#include "run_record.h"

// Name of the test file in the directory it is made in.
extern const char test_file_name[];

// A run waits for a lock held on the file while the holder writes: as long
// as the file grows by `growth` bytes in each `window`. The writer writes a
// mebibyte at a time.
struct lock_wait {
  std::chrono::seconds window;
  std::uint64_t growth;
};
const lock_wait writer_lock_wait = {std::chrono::seconds(60), 1 << 20};

// Makes the file at path hold at least `length` bytes of the test file's
// pattern: creates it when missing, completes it from its current length when
// shorter, and leaves a long enough file alone without reading it or taking
// its lock. A short file is completed only when what it holds is the pattern,
// and is replaced by a new one when others may have opened it. Nothing is
// written when the file system has too little room for it. While another
// process holds the file's lock, waits for it, and gives up once the file has
// grown by less than the wait's growth in its window. With show_progress, how
// the writing goes is shown on standard error; a writing that stops short
// says where and why there in any case. A signal that asks the program to
// stop ends the writing there, with its line, and then the process.
preparation prepare_test_file(const std::string& path, bool show_progress,
                              std::uint64_t length = test_file_length,
                              lock_wait wait = writer_lock_wait);

#endif
