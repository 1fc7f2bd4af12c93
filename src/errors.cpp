/*
 * Builds error lines from NSPR's last error and reports lost standard output. The NSPR functions
 * read the calling thread's error state, so call them before another NSPR call can replace it.
 */
#include "errors.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <prerror.h>

#include "os_error.h"

void print_error(const std::string& text) {
  // The text is an argument, not the format, so a "%" in a path prints as it is.
  std::fprintf(stderr, "Error, %s\n", text.c_str());
}

std::string nspr_error_name() {
  const PRErrorCode code = PR_GetError();
  const char* name = PR_ErrorToName(code);
  return name ? name : "error " + std::to_string(code);
}

std::string nspr_system_error() {
  const PRInt32 os_error = PR_GetOSError();
  return os_error ? os_error_text(os_error) : "";
}

std::string nspr_open_failure(const std::string& path) {
  const std::string system = nspr_system_error();
  return "could not open " + path + " through NSPR: " + nspr_error_name() +
         (system.empty() ? "" : " (" + system + ")");
}

bool output_lost() {
  // Buffered text may fail only when written out, so flush before asking.
  std::cout.flush();
  if (!std::cout.fail())
    return false;
  // A failed stream makes no more calls, so errno is still the failed
  // write's.
  const int error = errno;
  // With errno 0 the line ends without a reason.
  print_error(std::string("could not write to standard output") +
              (error ? std::string(": ") + std::strerror(error) : ""));
  return true;
}
