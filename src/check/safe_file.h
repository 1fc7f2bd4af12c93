#ifndef NSPR_LARGEFILE_CHECK_SAFE_FILE_H
#define NSPR_LARGEFILE_CHECK_SAFE_FILE_H

#include <cstdint>
#include <cstdio>
#include <string>

#include "native_file.h"

// The directory used (the temporary one, or one given) may be shared, so
// anyone could have planted a link or some other object at the test file's
// name. These look at the path and at the opened file without following
// links, and give the reason to refuse it:
// "it is a symbolic link", "it is not a regular file", "it belongs to another
// user; give another directory" or "it has other hard links".

// What a look at a name found.
struct found_file {
  bool exists;
  std::uint64_t length;  // 0 when absent
  file_id id;
};

// Returns the reason not to use what is at path, or null when nothing is there
// or it is fit to be completed; *found says what is there.
const char* refusal_at(const std::string& path, found_file* found);

// Opens path for reading and appending in binary, creating it when missing,
// and judges the file that was opened. Returns a stream on it; or null, with
// *refusal set to the reason the file is unfit, or with *refusal left null and
// *failure set to the system's reason when the file could not be opened at
// all. A new file is the user's alone (on POSIX, mode 0600). A write past the
// process's file size limit fails on the stream instead of ending the process.
std::FILE* open_for_append(const std::string& path, const char** refusal,
                           std::string* failure);

// Whether others than the user may have opened the file, and so hold its lock
// or read it, on a file system that keeps modes: such a file is to be
// replaced, not written through. Otherwise the file is made the user's alone
// where the file system lets it; where its mount options decide the modes
// (FAT, exFAT, NTFS through FUSE), nothing can be done, and none is needed on
// Windows, whose temporary directory is the user's own.
bool others_may_have_opened(std::FILE* file);

// Closes old, removes it from path, and creates a new empty file there,
// exclusively and the user's alone, so that nothing opened on the old file
// reaches the new one. Null with *failure set when that cannot be done.
std::FILE* replace_file(const std::string& path, std::FILE* old,
                        std::string* failure);

enum lock_result {
  lock_taken,       // until the stream is closed or the process ends
  lock_held,        // by another process
  lock_unsupported  // the file system has no locks
};

// Tries to lock the file against others that would write it, without waiting.
lock_result try_lock_for_writing(std::FILE* file);

// The current length of the open file; false when it cannot be told.
bool length_of(std::FILE* file, std::uint64_t* length);

// How much of the open file has been written: its length, or the room it
// takes where that is less, so that lengthening it by a hole is no writing.
// Its length where the room cannot be told (Windows).
bool written_of(std::FILE* file, std::uint64_t* bytes);

// Which file the stream is open on.
bool id_of(std::FILE* file, file_id* id);

// The native handle under the stream.
std::int64_t native_handle_of(std::FILE* file);

#endif
