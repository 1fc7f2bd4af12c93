#include "directory.h"

#include <windows.h>

#include "os_error.h"

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

// A path from a drive's root, or a network share's, stays as it was given;
// any other is joined to the current directory. Links are not resolved.
std::string absolute(const std::string& path) {
  if ((path.size() >= 3 && path[1] == ':' && is_separator(path[2])) ||
      (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])))
    return path;
  char buffer[MAX_PATH];
  const DWORD n = GetFullPathNameA(path.c_str(), MAX_PATH, buffer, nullptr);
  return n == 0 || n >= MAX_PATH ? path : std::string(buffer, n);
}

}  // namespace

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

bool usable_dir(const std::string& given, std::string* dir, std::string* why) {
  const std::string path = absolute(given);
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
  if (!is_separator(dir->back()))
    *dir += '\\';
  return true;
}
