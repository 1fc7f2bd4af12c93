/*
 * Answers each question about a file system with Win32 volume calls, sharing no state, and turns a
 * failed call into that function's "cannot tell" answer.
 */
#include "file_system.h"

#include <windows.h>

#include "os_error.h"

std::string read_only_reason(const std::string& dir) {
  DWORD flags = 0;
  // GetVolumeInformationA wants the root with its trailing backslash: in "C:\tmp" the separator is
  // at 2, so 3 characters are kept, "C:\".
  const std::string root = dir.substr(0, dir.find_first_of("\\/") + 1);
  return GetVolumeInformationA(root.c_str(), nullptr, 0, nullptr, nullptr, &flags,
                               nullptr, 0) &&
                 (flags & FILE_READ_ONLY_VOLUME)
             ? os_error_text(ERROR_WRITE_PROTECT)
             : "";
}

bool free_space(const std::string& dir, std::uint64_t* bytes) {
  ULARGE_INTEGER available;
  if (!GetDiskFreeSpaceExA(dir.c_str(), &available, nullptr, nullptr))
    return false;
  *bytes = available.QuadPart;
  return true;
}

std::string file_system_type(const std::string& dir) {
  char volume[MAX_PATH], name[MAX_PATH];
  // The volume's path is asked for first, since dir may lie under a folder where another volume is
  // mounted.
  if (!GetVolumePathNameA(dir.c_str(), volume, sizeof volume) ||
      !GetVolumeInformationA(volume, nullptr, 0, nullptr, nullptr, nullptr, name,
                             sizeof name))
    return "unknown";
  return name;
}

// Windows tells no file system by number.
std::string numbered_file_system(const std::string&) { return "unknown"; }
std::string numbered_file_system_of(std::int64_t) { return "unknown"; }
