/*
 * Finds the root of the volume that holds dir, then asks that volume for its file system's name.
 */
#include "file_system.h"

#include <windows.h>

std::string file_system_type(const std::string& dir) {
  char volume[MAX_PATH], name[MAX_PATH];
  if (!GetVolumePathNameA(dir.c_str(), volume, sizeof volume) ||
      !GetVolumeInformationA(volume, nullptr, 0, nullptr, nullptr, nullptr, name,
                             sizeof name))
    return "unknown";
  return name;
}
