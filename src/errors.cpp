#include "errors.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <prerror.h>

#include "os_error.h"

void print_error(const std::string& text) {
  std::fprintf(stderr, "Error, %s\n", text.c_str());
}

std::string nspr_error_name() {
  const PRErrorCode code = PR_GetError();
  const char* name = PR_ErrorToName(code);
  return name ? name : "error " + std::to_string(code);
}

void report_nspr_open_failure(const std::string& path) {
  std::string text = "could not open " + path + " through NSPR: " + nspr_error_name();
  if (const PRInt32 os_error = PR_GetOSError())
    text += " (" + os_error_text(os_error) + ")";
  print_error(text);
}

bool output_lost() {
  std::cout.flush();
  if (!std::cout.fail())
    return false;
  // A failed stream makes no more calls, so errno is still the failed
  // write's.
  const int error = errno;
  print_error(std::string("could not write to standard output") +
              (error ? std::string(": ") + std::strerror(error) : ""));
  return true;
}
