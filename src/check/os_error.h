#ifndef NSPR_LARGEFILE_CHECK_OS_ERROR_H
#define NSPR_LARGEFILE_CHECK_OS_ERROR_H

#include <string>

// The system's own words for an error code as the operating system gives it:
// an errno value on POSIX, a GetLastError() code on Windows. NSPR's
// PR_GetOSError() gives the same kind of code.
std::string os_error_text(int code);

// The code of the calling thread's last failed system call.
int last_os_error();

#endif
