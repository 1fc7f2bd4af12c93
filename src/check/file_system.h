#ifndef NSPR_LARGEFILE_CHECK_FILE_SYSTEM_H
#define NSPR_LARGEFILE_CHECK_FILE_SYSTEM_H

#include <cstdint>
#include <string>
#include <utility>

// The facts of the file system that holds a directory or a file: its name,
// its room, whether it is read-only, and its largest file.

// The bytes that the file system holding dir has free for this user; false
// when it cannot be told, as where the file system states no room at all: a
// full disk is then met as any other.
bool free_space(const std::string& dir, std::uint64_t* bytes);

// The system's words for why nothing can be written on the file system that
// holds dir because it is mounted read-only; "" when it is not, or where that
// cannot be told. A read-only file system has no free space to tell of.
std::string read_only_reason(const std::string& dir);

// The type of the file system that holds dir, as the system's mount table
// names it (ext4, xfs, tmpfs, fuseblk; NTFS on Windows), so that a verdict
// says what it was found on; where the table holds no mount of it, the name
// of the type statfs gives (ext2/ext3/ext4 for all three); "unknown" when
// even that cannot be told.
std::string file_system_type(const std::string& dir);

// The largest file a file system of this type holds, where that is below a
// test file's length: FAT's 4 GiB - 1 byte, minix's 2 GiB - 1. 0 where it
// is not known to be.
inline std::uint64_t largest_file(const std::string& type) {
  const std::pair<const char*, std::uint64_t> limits[] = {
      {"vfat", 0xFFFFFFFF}, {"msdos", 0xFFFFFFFF}, {"minix", 0x7FFFFFFF}};
  for (const auto& limit : limits)
    if (type == limit.first)
      return limit.second;
  return 0;
}

// That limit in the file system's words: "vfat holds no file larger than
// 4294967295 bytes".
inline std::string largest_file_words(const std::string& type) {
  return type + " holds no file larger than " + std::to_string(largest_file(type)) + " bytes";
}

// The name that the system's own number for the file system gives (statfs's
// magic, one table of them: ext2/ext3/ext4, fuse, cifs, smb2, vfat...), of
// the one that holds path or the open file or directory; "unknown" where the
// number names none, and on Windows, which has no such numbers.
std::string numbered_file_system(const std::string& path);
std::string numbered_file_system_of(std::int64_t handle);

#endif
