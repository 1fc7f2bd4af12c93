/*
 * Gathers what the build, the C library, the kernel and NSPR tell about the platform into one
 * record. A source that fails does not stop the rest.
 */
#include "platform.h"

#include <prio.h>
#include <sys/types.h>
#include <sys/utsname.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <gnu/libc-version.h>
#endif

namespace {

// Linux has glibc or musl here; musl has no call that tells its version.
void add_c_library(platform_facts* facts) {
#if defined(__GLIBC__)
  facts->c_library = "glibc";
  // Asks the library that is loaded at run time, which may be newer than the headers compiled
  // against.
  facts->c_library_version = gnu_get_libc_version();
#elif defined(__linux__)
  facts->c_library = "musl";
#endif
}

}  // namespace

platform_facts this_platform() {
  platform_facts facts;
  facts.build = BUILD_TRIPLET;
  add_c_library(&facts);
  struct utsname names;
  // On failure the three kernel fields stay as platform_facts set them up.
  if (uname(&names) == 0) {
    facts.kernel_system = names.sysname;
    facts.kernel_release = names.release;
    facts.kernel_machine = names.machine;
  }
  facts.pointer_bits = static_cast<int>(sizeof(void*) * 8);
  facts.offset_bits = static_cast<int>(sizeof(off_t) * 8);
  const long page = sysconf(_SC_PAGESIZE);
  // sysconf answers -1 on failure, which is recorded as 0.
  facts.page_size = page > 0 ? page : 0;
  const PRInt32 alignment = PR_GetMemMapAlignment();
  facts.map_alignment = alignment > 0 ? alignment : 0;
  return facts;
}
