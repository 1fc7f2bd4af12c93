#ifndef NSPR_LARGEFILE_CHECK_SAFE_FILE_H
#define NSPR_LARGEFILE_CHECK_SAFE_FILE_H

#include <cstdint>
#include <cstdio>
#include <string>

// The temporary directory may be shared, so anyone could have planted a link
// or some other object at the test file's name. These look at the path and at
// the opened file without following links, and give the reason to refuse it:
// "it is a symbolic link", "it is not a regular file", "it belongs to another
// user" or "it has other hard links".

// Returns the reason not to use what is at path, or null when nothing is there
// or it is fit to be completed. *length gets its length, 0 when absent.
const char* refusal_at(const std::string& path, std::uint64_t* length);

// Opens path for appending in binary, creating it when missing, and judges the
// file that was opened. Returns a stream on it; or null with *refusal set to
// the reason the file is unfit, or left null when the file could not be opened
// at all. A write past the process's file size limit fails on the stream
// instead of ending the process.
std::FILE* open_for_append(const std::string& path, const char** refusal);

// Locks the file against other runs that would write it, until the stream is
// closed or the process ends. Without wait, returns false at once when another
// run holds the lock; with it, blocks until the lock is free. False too when
// the file system has no locks.
bool lock_for_writing(std::FILE* file, bool wait);

// The current length of the open file; false when it cannot be told.
bool length_of(std::FILE* file, std::uint64_t* length);

#endif
