#ifndef NSPR_LARGEFILE_CHECK_FILE_SYSTEM_H
#define NSPR_LARGEFILE_CHECK_FILE_SYSTEM_H

#include <string>

// The type of the file system that holds dir, as the system's mount table
// names it (ext4, xfs, tmpfs, fuseblk; NTFS on Windows), so that a verdict
// says what it was found on; "unknown" when it cannot be told.
std::string file_system_type(const std::string& dir);

#endif
