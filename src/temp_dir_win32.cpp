#include "temp_dir.h"

#include <windows.h>

#include "os_error.h"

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

bool usable_dir(const std::string& path, std::string* dir, std::string* why) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    const int error = attributes == INVALID_FILE_ATTRIBUTES
                          ? static_cast<int>(GetLastError())
                          : ERROR_DIRECTORY;
    *why = "cannot use the directory " + path + ": " + os_error_text(error);
    return false;
  }
  *dir = path;
  if (dir->back() != '\\' && dir->back() != '/')
    *dir += '\\';
  return true;
}
