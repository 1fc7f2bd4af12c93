#ifndef NSPR_LARGEFILE_CHECK_NSPR_ERROR_H
#define NSPR_LARGEFILE_CHECK_NSPR_ERROR_H

#include <string>

// NSPR's words for its last error, and whose fault it is.

// NSPR's name for its last error, or "error N" for a code it has no name for.
std::string nspr_error_name();

// The system's words for the error under NSPR's last one; "" when there is
// none.
std::string nspr_system_error();

// Whose NSPR's last refusal is, by its cause: the one rule of blame. NSPR's
// own error with no system cause, or a size error underneath, is NSPR's; a
// system cause from the closed list (os_error_is_the_systems), or no
// descriptor or memory left, is the system's, and judges nothing.
enum refusal_cause {
  refused_for_size,    // PR_FILE_TOO_BIG_ERROR, or a size error underneath
  refused_by_nspr,     // NSPR's own error, with no system cause
  refused_by_system,   // a cause of the system's own underneath
  refused_for_limit,   // no descriptor or no memory left
};
refusal_cause nspr_refusal_cause();

// Whether that cause is the system's, so that the refusal judges nothing.
inline bool nspr_refusal_is_the_systems() { return nspr_refusal_cause() >= refused_by_system; }

// "refused by the system (PR_IO_ERROR)", or "refused for a limit of the
// system's (PR_OUT_OF_MEMORY_ERROR)": the words of a refusal that is the
// system's, after what was refused; the system's own follow
// (nspr_system_error).
std::string nspr_system_refusal();

// The line for PR_Open's refusal of the file, after "Error, ": NSPR's name
// for the error and the system's words.
std::string nspr_open_failure(const std::string& path);

#endif
