#ifndef NSPR_LARGEFILE_CHECK_DIRECTORY_H
#define NSPR_LARGEFILE_CHECK_DIRECTORY_H

#include <string>

// The directory a run uses: which one, and whether it may be used (the
// facts of its file system are file_system.h's).

// Finds the current user's temporary directory as the system names it:
// TMPDIR, else /tmp, on POSIX; GetTempPathA on Windows. False when the system
// names none.
bool user_temp_dir(std::string* dir);

// Whether the test file may go into the directory at path. On success *dir
// holds the path made absolute and ending in one separator: on POSIX with
// its links resolved, the path that was checked and that the run then uses. Otherwise *why says why not, as
// the rest of a line that starts "Error, ": it is missing, no directory, or
// (on POSIX) someone other than the user and root could rename or remove the
// user's files in it or any directory above it (others or its group can
// write one, by its mode or its ACL, and it is not sticky, or it belongs to
// another user), so that they could swap what the program makes there.
bool usable_dir(const std::string& path, std::string* dir, std::string* why);

#endif
