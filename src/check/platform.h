#ifndef NSPR_LARGEFILE_CHECK_PLATFORM_H
#define NSPR_LARGEFILE_CHECK_PLATFORM_H

#include <string>

// Where a run ran, as its reports say it: what tells one platform's results
// from another's when many are read side by side. A text or number that
// cannot be told is "" or 0, never a guess.
struct platform_facts {
  std::string build;  // the target triplet the program was built for
  std::string c_library, c_library_version;
  std::string kernel_system, kernel_release, kernel_machine;
  std::string wine_version, wine_host;  // under Wine alone
  int pointer_bits = 0;
  int offset_bits = 0;  // of the system's own file offset: off_t
  long page_size = 0;
  long map_alignment = 0;  // NSPR's, which a map's offset must be a multiple of
};

platform_facts this_platform();

// The facts only the system can tell (platform_posix.cpp, platform_win32.cpp):
// its C library, kernel, offset width and page size.
void add_system_facts(platform_facts* facts);

#endif
