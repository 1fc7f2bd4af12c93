#ifndef NSPR_LARGEFILE_CHECK_NATIVE_FILE_H
#define NSPR_LARGEFILE_CHECK_NATIVE_FILE_H

#include <cstddef>
#include <cstdint>

// Looks at a file through its native handle (a descriptor on POSIX, a HANDLE
// on Windows), such as the one under an NSPR file, so that what NSPR says of
// it can be held against the file itself.

// Which file it is: the device and inode on POSIX, the volume's serial number
// and the file index on Windows.
struct file_id {
  std::uint64_t volume, index;
};

inline bool operator==(const file_id& a, const file_id& b) {
  return a.volume == b.volume && a.index == b.index;
}

// Which file the handle is open on.
bool id_of_handle(std::int64_t handle, file_id* id);

// Whether the handle is open on the expected file, and not on another put at
// its name since.
inline bool handle_is_file(std::int64_t handle, const file_id& expected) {
  file_id opened;
  return id_of_handle(handle, &opened) && opened == expected;
}

// The handle's file position; false when it cannot be told.
bool native_position(std::int64_t handle, std::uint64_t* position);

// The handle's file position, or `otherwise` when it cannot be told.
inline std::int64_t native_position_or(std::int64_t handle, std::int64_t otherwise) {
  std::uint64_t at = 0;
  return native_position(handle, &at) ? static_cast<std::int64_t>(at) : otherwise;
}

// Moves the handle's position to offset from the start.
bool native_seek(std::int64_t handle, std::uint64_t offset);

// The file's length as the system has it now, and a new one.
bool native_length(std::int64_t handle, std::uint64_t* length);
bool set_native_length(std::int64_t handle, std::uint64_t length);

// The room the file takes on its file system: as the system tells it now,
// or once what was written has reached the disk (synced).
bool native_allocated(std::int64_t handle, std::uint64_t* bytes, bool synced);

// The bytes free on the file system that holds the file; false where that
// cannot be told (a file system that states no room, Windows).
bool native_free_space(std::int64_t handle, std::uint64_t* bytes);

// Whether the file system tells of a hole in the file before offset
// (SEEK_HOLE); false where there is none or it cannot tell.
bool native_hole_before(std::int64_t handle, std::uint64_t offset);

// Writing behind, for a file the run writes once and will not read again:
// starts putting count bytes at offset on the disk without waiting; then,
// for bytes started before, waits until they are there and drops them from
// the system's cache. Where the system has no such calls, the second puts
// the file's data on the disk. Neither fails: the sync at the end says how
// the writing went.
void start_write_out(std::int64_t handle, std::uint64_t offset, std::uint64_t count);
void end_write_out(std::int64_t handle, std::uint64_t offset, std::uint64_t count);

// Puts the file's data on the disk; false, with the system's error, when it
// could not be put there.
bool sync_data(std::int64_t handle);

// Reads up to count bytes at offset, leaving the handle's position as it was.
// Returns how many were read, or -1 on an error.
std::int64_t read_at(std::int64_t handle, std::uint64_t offset, void* buffer,
                     std::size_t count);

// Writes count bytes at offset, leaving the handle's position as it was.
// False unless all were written.
bool write_at(std::int64_t handle, std::uint64_t offset, const void* data,
              std::size_t count);

// The byte at offset; false when there is no byte to read there.
inline bool read_byte_at(std::int64_t handle, std::uint64_t offset,
                         unsigned char* byte) {
  return read_at(handle, offset, byte, 1) == 1;
}

#endif
