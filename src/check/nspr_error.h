#ifndef NSPR_LARGEFILE_CHECK_NSPR_ERROR_H
#define NSPR_LARGEFILE_CHECK_NSPR_ERROR_H

#include <string>

// NSPR's words for its last error, and whose fault it is.

// NSPR's name for its last error, or "error N" for a code it has no name for.
std::string nspr_error_name();

// The system's words for the error under NSPR's last one; "" when there is
// none.
std::string nspr_system_error();

// Whether NSPR's last error is a limit of the system's, not a fault of the
// call: no descriptor or no memory left.
bool nspr_error_is_a_system_limit();

// Whether NSPR's last error passes on the system's refusal for a cause of
// its own, which says nothing of NSPR's large files: the disk's (an I/O
// error, no room), the file system's (read-only, no maps), the file's
// rights or absence, or a signal.
bool nspr_error_is_the_systems();

// The line for PR_Open's refusal of the file, after "Error, ": NSPR's name
// for the error and the system's words.
std::string nspr_open_failure(const std::string& path);

#endif
