#ifndef NSPR_LARGEFILE_CHECK_MAPPED_MEMORY_H
#define NSPR_LARGEFILE_CHECK_MAPPED_MEMORY_H

#include <cstddef>

// Writes n bytes into a mapped page; false where the system could not back
// it (SIGBUS on POSIX: a page in a hole of a file on a full disk), which
// then ends no run.
bool write_mapped(void* page, const void* bytes, std::size_t n);

#endif
