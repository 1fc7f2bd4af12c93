#ifndef NSPR_LARGEFILE_CHECK_NSPR_LIBRARY_H
#define NSPR_LARGEFILE_CHECK_NSPR_LIBRARY_H

#include <prinit.h>
#include <string>

// The file of the NSPR library this process runs with, as the loader found it,
// so that a porter can tell which build was judged; empty when it cannot be
// told.
std::string nspr_library_file();

// NSPR's version and, where it can be told, its library file:
// "NSPR 4.35 (/lib/x86_64-linux-gnu/libnspr4.so)".
inline std::string nspr_in_use() {
  const std::string library = nspr_library_file();
  return std::string("NSPR ") + PR_GetVersion() + (library.empty() ? "" : " (" + library + ")");
}

#endif
