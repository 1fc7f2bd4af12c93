#include "nspr_library.h"

#include <windows.h>

namespace {

// NSPR's functions reach the program through its import thunks, whose
// addresses lie in the program itself: the DLL is found by its name.
const char nspr_dll[] = "nspr4.dll";

}  // namespace

std::string nspr_library_file() {
  const HMODULE module = GetModuleHandleA(nspr_dll);
  char path[MAX_PATH];
  const DWORD n = module ? GetModuleFileNameA(module, path, sizeof path) : 0;
  if (n == 0 || n >= sizeof path)
    return "";
  return std::string(path, n);
}
