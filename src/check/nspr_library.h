#ifndef NSPR_LARGEFILE_CHECK_NSPR_LIBRARY_H
#define NSPR_LARGEFILE_CHECK_NSPR_LIBRARY_H

#include <string>

// The file of the NSPR library this process runs with, as the loader found it,
// so that a porter can tell which build was judged; empty when it cannot be
// told.
std::string nspr_library_file();

#endif
