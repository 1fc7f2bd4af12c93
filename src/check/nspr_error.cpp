/*
 * Puts NSPR's last error into words and sorts it by whose fault it is. The functions read the
 * calling thread's current error and the system code beneath it, so they must run before another
 * NSPR call replaces them. The longer texts are built from the shorter ones.
 */
#include "nspr_error.h"

#include <prerror.h>

#include "os_error.h"

std::string nspr_error_name() {
  const PRErrorCode code = PR_GetError();
  const char* name = PR_ErrorToName(code);
  return name ? name : "error " + std::to_string(code);
}

std::string nspr_system_error() {
  const PRInt32 os_error = PR_GetOSError();
  return os_error ? os_error_text(os_error) : "";
}

namespace {

bool is_a_system_limit(PRErrorCode code) {
  const PRErrorCode limits[] = {PR_PROC_DESC_TABLE_FULL_ERROR, PR_SYS_DESC_TABLE_FULL_ERROR,
                                PR_OUT_OF_MEMORY_ERROR, PR_INSUFFICIENT_RESOURCES_ERROR};
  for (const PRErrorCode limit : limits)
    if (code == limit)
      return true;
  return false;
}

// NSPR's own names for a system's cause, where it gives no code beneath.
bool names_a_system_cause(PRErrorCode code) {
  const PRErrorCode causes[] = {
      PR_IO_ERROR,          PR_NO_ACCESS_RIGHTS_ERROR,     PR_FILE_NOT_FOUND_ERROR,
      PR_PENDING_INTERRUPT_ERROR, PR_OPERATION_NOT_SUPPORTED_ERROR, PR_NO_DEVICE_SPACE_ERROR,
      PR_READ_ONLY_FILESYSTEM_ERROR, PR_FILE_IS_BUSY_ERROR, PR_FILE_IS_LOCKED_ERROR,
      PR_DEVICE_IS_LOCKED_ERROR};
  for (const PRErrorCode cause : causes)
    if (code == cause)
      return true;
  return false;
}

}  // namespace

refusal_cause nspr_refusal_cause() {
  const PRErrorCode code = PR_GetError();
  const PRInt32 os_error = PR_GetOSError();
  // Limits go first, since ENOMEM beneath an out-of-memory error would otherwise make it
  // refused_by_system.
  if (is_a_system_limit(code))
    return refused_for_limit;
  if (os_error && os_error_is_the_systems(os_error))
    return refused_by_system;
  // PR_IO_ERROR with EFBIG beneath ends here as refused_for_size; with no system code it goes on
  // to the last line and is refused_by_system.
  if (code == PR_FILE_TOO_BIG_ERROR || (os_error && os_error_is_a_size_limit(os_error)))
    return refused_for_size;
  return names_a_system_cause(code) ? refused_by_system : refused_by_nspr;
}

std::string nspr_system_refusal() {
  // Any cause but the limit gets the second wording, so this fits only a refusal already found to
  // be the system's.
  return std::string(nspr_refusal_cause() == refused_for_limit
                         ? "refused for a limit of the system's ("
                         : "refused by the system (") +
         nspr_error_name() + ")";
}

std::string nspr_open_failure(const std::string& path) {
  const std::string system = nspr_system_error();
  return "could not open " + path + " through NSPR: " + nspr_error_name() +
         (system.empty() ? "" : " (" + system + ")");
}

