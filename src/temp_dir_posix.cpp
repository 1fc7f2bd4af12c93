/*
 * Chooses the directory a run writes in, vets it and reports on its file system. user_temp_dir
 * only picks a name; usable_dir looks at the directory, then hands it back absolute and ending in
 * a slash. A refusal sets *why and leaves *dir alone.
 */
#include "temp_dir.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "errors.h"

namespace {

std::string absolute(const std::string& path) {
  if (path[0] == '/')
    return path;
  // With a null buffer getcwd allocates the result, so it is freed here once copied.
  char* cwd = getcwd(nullptr, 0);
  if (!cwd)
    return path;
  std::string joined = cwd;
  std::free(cwd);
  if (joined.back() != '/')
    joined += '/';
  // From /home/u, "." gives "/home/u/" and "data" gives "/home/u/data".
  return path == "." ? joined : joined + path;
}

}  // namespace

bool user_temp_dir(std::string* dir) {
  const char* tmpdir = std::getenv("TMPDIR");
  *dir = tmpdir && *tmpdir ? tmpdir : "/tmp";
  return true;
}

bool usable_dir(const std::string& given, std::string* dir, std::string* why) {
  const std::string path = absolute(given);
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
  // Anyone who may rename or remove the user's files in it could put
  // another file at the name the program uses at any moment.
  const char* refusal = nullptr;
  // A root-owned /tmp of mode 1777 passes all three tests. The sticky bit still lets the
  // directory's owner remove files, so ownership matters even when it is set.
  if ((st.st_mode & S_IWOTH) && !(st.st_mode & S_ISVTX))
    refusal = "others can write it and it is not sticky; mount it with a umask "
              "such as 022, or give another directory";
  else if ((st.st_mode & S_IWGRP) && !(st.st_mode & S_ISVTX))
    refusal = "its group can write it and it is not sticky; give a directory "
              "of your own, or one like /tmp";
  else if (st.st_uid != geteuid() && st.st_uid != 0)
    refusal = "it belongs to another user, who can rename or remove what is in "
              "it; give a directory of your own, or one like /tmp";
  if (refusal) {
    *why = will_not_use(path, refusal);
    return false;
  }
  *dir = path;
  if (dir->back() != '/')
    *dir += '/';
  return true;
}

// Empty also when statvfs itself fails.
std::string read_only_reason(const std::string& dir) {
  struct statvfs fs;
  return statvfs(dir.c_str(), &fs) == 0 && (fs.f_flag & ST_RDONLY) ? std::strerror(EROFS)
                                                                  : "";
}

// Counts the blocks open to unprivileged users, widened before multiplying so that a 32-bit
// product cannot wrap.
bool free_space(const std::string& dir, std::uint64_t* bytes) {
  struct statvfs fs;
  if (statvfs(dir.c_str(), &fs) != 0)
    return false;
  *bytes = static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
  return true;
}
