#ifndef NSPR_LARGEFILE_CHECK_SAFE_FILE_H
#define NSPR_LARGEFILE_CHECK_SAFE_FILE_H

#include <cstdint>
#include <string>

// The temporary directory may be shared, so anyone could have planted a link
// or some other object at the test file's name. These look at the path and at
// the opened file without following links, and give the reason to refuse it:
// "it is a symbolic link", "it is not a regular file", "it belongs to another
// user" or "it has other hard links".

// Returns the reason not to use what is at path, or null when nothing is there
// or it is fit to be completed. *length gets its length, 0 when absent.
const char* refusal_at(const std::string& path, std::uint64_t* length);

// Opens path for appending, creating it when missing, and judges the file that
// was opened. Returns a descriptor with *length set to the file's length; or
// -1 with *refusal set to the reason the file is unfit, or left null when the
// file could not be opened at all.
int open_for_append(const std::string& path, std::uint64_t* length,
                    const char** refusal);

#endif
