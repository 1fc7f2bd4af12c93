#include "temp_dir.h"

#include <windows.h>

bool user_temp_dir(std::string* dir) {
  char buffer[MAX_PATH];
  // The result is the path's length, or the size it would need when it does
  // not fit; 0 on failure. Either way the buffer cannot be trusted.
  const DWORD length = GetTempPathA(MAX_PATH, buffer);
  if (length == 0 || length >= MAX_PATH)
    return false;
  dir->assign(buffer, length);
  return true;
}
