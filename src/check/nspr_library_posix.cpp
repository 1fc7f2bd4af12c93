#include "nspr_library.h"

#include <dlfcn.h>
#include <prinit.h>

std::string nspr_library_file() {
  Dl_info info;
  if (dladdr(reinterpret_cast<const void*>(&PR_GetVersion), &info) == 0 ||
      !info.dli_fname)
    return "";
  return info.dli_fname;
}
