#include "errors.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <prerror.h>
#include <private/pprio.h>

#include "exit_status.h"
#include "os_error.h"

namespace {

std::string hex_text(unsigned long long value, int digits) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%0*llX", digits, value);
  return text;
}

}  // namespace

void print_error(const std::string& text) {
  std::fprintf(stderr, "Error, %s\n", text.c_str());
}

void report_not_opened(const std::string& path, const preparation& prepared) {
  print_error((prepared.completing ? "could not open " + path + " to complete it"
                                   : "could not create " + path) +
              ": " + prepared.why);
}

void report_nspr_open_failure(const std::string& path) {
  const PRErrorCode code = PR_GetError();
  const char* name = PR_ErrorToName(code);
  std::string text = "could not open " + path + " through NSPR: " +
                     (name ? name : "error " + std::to_string(code));
  if (const PRInt32 os_error = PR_GetOSError())
    text += " (" + os_error_text(os_error) + ")";
  print_error(text);
}

void report_if_damaged(PRFileDesc* fd, const std::string& path,
                       PRInt64 offset, unsigned char delivered) {
  unsigned char held = 0;
  if (!read_byte_at(PR_FileDesc2NativeHandle(fd),
                    static_cast<std::uint64_t>(offset), &held) ||
      held != delivered)
    return;
  print_error("the test file " + path + " itself holds " + hex_text(held, 2) +
              " at offset " + hex_text(static_cast<unsigned long long>(offset), 1) +
              " (read without NSPR): it is damaged; delete it and run again "
              "to make it anew");
}

int status_after_output(int status) {
  std::cout.flush();
  if (!std::cout.fail())
    return status;
  // A failed stream makes no more calls, so errno is still the failed
  // write's.
  const int error = errno;
  print_error(std::string("could not write to standard output") +
              (error ? std::string(": ") + std::strerror(error) : ""));
  return status == status_failed ? status_failed : status_not_run;
}
