#include "file_system.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

const char unknown[] = "unknown";

// "a/b" holds "a/b/c", "a" holds everything below it, "/" everything.
bool holds(const std::string& mount_point, const std::string& path) {
  return path.compare(0, mount_point.size(), mount_point) == 0 &&
         (mount_point == "/" || path.size() == mount_point.size() ||
          path[mount_point.size()] == '/');
}

// The table writes a space, a tab, a line end and a backslash in a mount
// point as three octal digits after a backslash.
std::string unescaped(const std::string& field) {
  std::string text;
  for (std::size_t i = 0; i < field.size(); ++i)
    if (field[i] == '\\' && i + 3 < field.size()) {
      text += static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8));
      i += 3;
    } else {
      text += field[i];
    }
  return text;
}

}  // namespace

// Linux's table of mounts: the mount of the directory's device whose mount
// point holds it most closely.
std::string file_system_type(const std::string& dir) {
  struct stat st;
  char* real = realpath(dir.c_str(), nullptr);
  if (!real || stat(real, &st) != 0) {
    std::free(real);
    return unknown;
  }
  const std::string path = real;
  std::free(real);
  const std::string device =
      std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
  std::ifstream table("/proc/self/mountinfo");
  std::string line, type = unknown;
  std::size_t best = 0;
  while (std::getline(table, line)) {
    // ID PARENT MAJOR:MINOR ROOT MOUNT_POINT OPTIONS [TAGS...] - TYPE ...
    std::istringstream fields(line);
    std::string id, parent, dev, root, mount_point, word;
    fields >> id >> parent >> dev >> root >> mount_point;
    while (fields >> word && word != "-") {
    }
    std::string fs_type;
    fields >> fs_type;
    mount_point = unescaped(mount_point);
    if (dev == device && holds(mount_point, path) && mount_point.size() >= best) {
      best = mount_point.size();
      type = fs_type;
    }
  }
  return type;
}
