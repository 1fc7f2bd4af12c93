#include "errors.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <prerror.h>

#include "exit_status.h"
#include "native_file.h"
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

bool report_if_damaged(std::int64_t handle, const std::string& path,
                       PRInt64 offset, unsigned char delivered) {
  unsigned char held = 0;
  if (!read_byte_at(handle, static_cast<std::uint64_t>(offset), &held) ||
      held != delivered)
    return false;
  print_error("the test file " + path + " itself holds " + hex_text(held, 2) +
              " at offset " + hex_text(static_cast<unsigned long long>(offset), 1) +
              " (read without NSPR): it is damaged; delete it and run again "
              "to make it anew");
  return true;
}

void report_seek_disagreement(PRInt64 answer, PRInt64 position) {
  print_error("PR_Seek64 answered position " +
              hex_text(static_cast<unsigned long long>(answer), 1) +
              ", but the file's own position is " +
              hex_text(static_cast<unsigned long long>(position), 1) +
              " (read without NSPR)");
}

bool report_if_cut_short(std::int64_t handle, const std::string& path,
                         std::uint64_t prepared_length) {
  std::uint64_t length = 0;
  if (!native_length(handle, &length) || length >= prepared_length)
    return false;
  print_error("the test file " + path + " is " + std::to_string(length) +
              " bytes long, no longer the " + std::to_string(prepared_length) +
              " it was prepared with: it was cut short; run again to complete "
              "it");
  return true;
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
