#include "temp_dir.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

bool user_temp_dir(std::string* dir) {
  const char* tmpdir = std::getenv("TMPDIR");
  *dir = tmpdir && *tmpdir ? tmpdir : "/tmp";
  return true;
}

bool usable_dir(const std::string& path, std::string* dir, std::string* why) {
  // A path that names no directory is a mistake to report, not a reason to
  // put 5 GiB somewhere else.
  struct stat st;
  const int error = stat(path.c_str(), &st) != 0 ? errno
                    : !S_ISDIR(st.st_mode)       ? ENOTDIR
                                                 : 0;
  if (error) {
    *why = "cannot use the directory " + path + ": " + std::strerror(error);
    return false;
  }
  if ((st.st_mode & S_IWOTH) && !(st.st_mode & S_ISVTX)) {
    *why = "will not use " + path + ": others can write it and it is not sticky";
    return false;
  }
  *dir = path;
  if (dir->back() != '/')
    *dir += '/';
  return true;
}
