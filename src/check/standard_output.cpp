#include "standard_output.h"

#include <cerrno>
#include <cstdio>

namespace {

// The system's code for the first write that failed; 0 while none has. A
// later write may fail otherwise, or not at all: the first one is the cause.
int first_error = 0;

void keep_error() {
  if (first_error == 0)
    first_error = errno ? errno : EIO;
}

}  // namespace

void put_out(const std::string& text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size())
    keep_error();
}

bool flush_out(int* error) {
  if (std::fflush(stdout) != 0 || std::ferror(stdout))
    keep_error();
  *error = first_error;
  return first_error == 0;
}
