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

// Which file it is: the device and inode on POSIX, the volume's serial number
// and the file index on Windows.
struct file_id {
  std::uint64_t volume, index;
};

inline bool operator==(const file_id& a, const file_id& b) {
  return a.volume == b.volume && a.index == b.index;
}

// What a look at a name found.
struct found_file {
  bool exists;
  std::uint64_t length;  // 0 when absent
  file_id id;
};

// Returns the reason not to use what is at path, or null when nothing is there
// or it is fit to be completed; *found says what is there.
const char* refusal_at(const std::string& path, found_file* found);

// Opens path for appending in binary, creating it when missing, and judges the
// file that was opened. Returns a stream on it; or null, with *refusal set to
// the reason the file is unfit, or with *refusal left null and *failure set to
// the system's reason when the file could not be opened at all. A new file, or
// one opened to be completed, is the user's alone (on POSIX, mode 0600). A
// write past the process's file size limit fails on the stream instead of
// ending the process.
std::FILE* open_for_append(const std::string& path, const char** refusal,
                           std::string* failure);

// Locks the file against other runs that would write it, until the stream is
// closed or the process ends. Without wait, returns false at once when another
// run holds the lock; with it, blocks until the lock is free. False too when
// the file system has no locks.
bool lock_for_writing(std::FILE* file, bool wait);

// The current length of the open file; false when it cannot be told.
bool length_of(std::FILE* file, std::uint64_t* length);

// Which file the stream is open on.
bool id_of(std::FILE* file, file_id* id);

// The same for a native handle (a descriptor on POSIX, a HANDLE on Windows),
// such as the one under an NSPR file.
bool id_of_handle(std::int64_t handle, file_id* id);

// Reads the byte at offset through a native handle, leaving its position as
// it was. False when there is no byte to read there.
bool read_byte_at(std::int64_t handle, std::uint64_t offset,
                  unsigned char* byte);

#endif
