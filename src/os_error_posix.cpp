/*
 * Words an errno value through strerror, copied at once because a later call may overwrite its
 * buffer.
 */
#include "os_error.h"

#include <cstring>

std::string os_error_text(int code) { return std::strerror(code); }
