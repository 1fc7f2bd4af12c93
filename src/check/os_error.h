#ifndef NSPR_LARGEFILE_CHECK_OS_ERROR_H
#define NSPR_LARGEFILE_CHECK_OS_ERROR_H

#include <string>

// The system's own words for an error code as the operating system gives it:
// an errno value on POSIX, a GetLastError() code on Windows. NSPR's
// PR_GetOSError() gives the same kind of code.
std::string os_error_text(int code);

// The code of the calling thread's last failed system call, and a way to
// start afresh, so that a call that succeeds can be seen to have met a
// failure on its way.
int last_os_error();
void clear_os_error();

// Whether the system refused for a cause of its own, which says nothing of
// a call's large files: the closed list of the disk's, the file system's,
// the rights' and the machine's causes (an I/O error, a signal, no memory,
// no rights, no such device, no room, a read-only file system, a resource
// busy for now, a stale handle, a time-out).
bool os_error_is_the_systems(int code);

// Whether the code says that a size or an offset does not fit: EOVERFLOW,
// EFBIG and EINVAL, or Windows' counterparts.
bool os_error_is_a_size_limit(int code);

// The names of the program's own calls on a file's native handle, as its
// lines name them where one fails: its position, its identity, a read.
extern const char own_seek_call[];
extern const char own_identity_call[];
extern const char own_read_call[];

#endif
