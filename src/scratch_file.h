#ifndef NSPR_LARGEFILE_CHECK_SCRATCH_FILE_H
#define NSPR_LARGEFILE_CHECK_SCRATCH_FILE_H

#include <cstdint>
#include <string>

// A file of the program's own for checks that must not touch the test file:
// made in a directory under a name no one else has, exclusively and the
// user's alone, and removed again however the run ends, short of SIGKILL.
struct scratch_file {
  std::string path;
  std::int64_t handle;  // native, open for reading and writing
};

// Creates the file in dir (which ends in a separator), `length` bytes long
// and sparse where the file system can be: nothing is written but what is
// written through the handle. From then on a signal that ends the process
// removes it first. False, with *why set to the system's reason, when it
// cannot be made.
bool create_scratch(const std::string& dir, std::uint64_t length,
                    scratch_file* file, std::string* why);

// Closes and removes it.
void remove_scratch(scratch_file* file);

#endif
