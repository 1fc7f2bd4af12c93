/*
 * Fills in the C library, kernel names, offset width and page size on POSIX systems; a kernel name
 * or page size the system will not tell stays empty or 0.
 */
#include "platform.h"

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
  facts->c_library_version = gnu_get_libc_version();
#elif defined(__linux__)
  facts->c_library = "musl";
#endif
}

}  // namespace

void add_system_facts(platform_facts* facts) {
  add_c_library(facts);
  struct utsname names;
  if (uname(&names) == 0) {
    facts->kernel_system = names.sysname;
    facts->kernel_release = names.release;
    facts->kernel_machine = names.machine;
  }
  facts->offset_bits = static_cast<int>(sizeof(off_t) * 8);
  // sysconf answers -1 on failure, which must not be stored as a size.
  const long page = sysconf(_SC_PAGESIZE);
  facts->page_size = page > 0 ? page : 0;
}
