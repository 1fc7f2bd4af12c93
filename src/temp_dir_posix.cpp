#include "temp_dir.h"

#include <cstdlib>
#include <sys/stat.h>

bool user_temp_dir(std::string* dir) {
  const char* tmpdir = std::getenv("TMPDIR");
  std::string path = tmpdir && *tmpdir ? tmpdir : "/tmp";
  // A TMPDIR that does not name a directory is a mistake to report, not a
  // reason to put 5 GiB somewhere else.
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return false;
  if (path.back() != '/')
    path += '/';
  *dir = path;
  return true;
}
