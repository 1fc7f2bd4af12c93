#include "os_error.h"

#include <cerrno>
#include <cstring>

std::string os_error_text(int code) { return std::strerror(code); }

int last_os_error() { return errno; }
