#ifndef NSPR_LARGEFILE_CHECK_STANDARD_OUTPUT_H
#define NSPR_LARGEFILE_CHECK_STANDARD_OUTPUT_H

#include <string>

// Standard output as the report's forms write it: through the C library's
// stream, which needs no set-up of its own before main, and holds no state
// but its buffer.

// Hands text to the stream.
void put_out(const std::string& text);

// Puts what the stream holds on its way; false once any of it failed, with
// *error the system's code for the first failure.
bool flush_out(int* error);

#endif
