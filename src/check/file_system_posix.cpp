#include "file_system.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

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

std::string read_only_reason(const std::string& dir) {
  struct statvfs fs;
  return statvfs(dir.c_str(), &fs) == 0 && (fs.f_flag & ST_RDONLY) ? std::strerror(EROFS)
                                                                  : "";
}

// A file system of no blocks at all states no room (smbnetfs, some other
// FUSE drivers): its room cannot be told.
bool free_space(const std::string& dir, std::uint64_t* bytes) {
  struct statvfs fs;
  if (statvfs(dir.c_str(), &fs) != 0 || fs.f_blocks == 0)
    return false;
  *bytes = static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
  return true;
}

namespace {

// One line of Linux's table of mounts, read in place:
// ID PARENT MAJOR:MINOR ROOT MOUNT_POINT OPTIONS [TAGS...] - TYPE SOURCE ...
struct mount_line {
  const char *mount_point, *mount_point_end, *type, *type_end, *source, *source_end;
};

// The next field of the line after p, up to a space or the line's end.
const char* field_end(const char* p, const char* end) {
  while (p < end && *p != ' ')
    ++p;
  return p;
}

bool parse_mount_line(const char* p, const char* end, mount_line* m) {
  for (int field = 0; field < 4; ++field)
    p = field_end(p, end) + 1;
  if (p >= end)
    return false;
  m->mount_point = p;
  m->mount_point_end = field_end(p, end);
  for (p = m->mount_point_end; p < end && !(p[0] == ' ' && p + 2 < end && p[1] == '-' &&
                                           p[2] == ' ');)
    ++p;
  if (p >= end)
    return false;
  m->type = p + 3;
  m->type_end = field_end(m->type, end);
  m->source = m->type_end < end ? m->type_end + 1 : end;
  m->source_end = field_end(m->source, end);
  return true;
}

// The ID of the mount that holds the directory at path, as the system tells
// it of a descriptor of it; -1 where it cannot be told.
long mount_id_of(const std::string& path) {
  const int dir = open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0)
    return -1;
  char name[64], info[1024];
  std::snprintf(name, sizeof name, "/proc/self/fdinfo/%d", dir);
  const int fd = open(name, O_RDONLY | O_CLOEXEC);
  const ssize_t n = fd < 0 ? -1 : read(fd, info, sizeof info - 1);
  if (fd >= 0)
    close(fd);
  close(dir);
  if (n <= 0)
    return -1;
  info[n] = '\0';
  const char* field = std::strstr(info, "mnt_id:");
  return field ? std::strtol(field + std::strlen("mnt_id:"), nullptr, 10) : -1;
}

// Whether the line's mount point may hold path at least as closely as the
// best one so far, looked at in place: most lines of a large table are
// passed over without a copy. One with an escape is always looked at.
bool may_hold(const mount_line& m, const std::string& path, std::size_t best) {
  const std::size_t length = static_cast<std::size_t>(m.mount_point_end - m.mount_point);
  if (std::memchr(m.mount_point, '\\', length))
    return true;
  return length >= best && length <= path.size() &&
         path.compare(0, length, m.mount_point, length) == 0;
}

// Linux's table of mounts: the mount whose ID the directory's descriptor
// has (/proc/self/fdinfo), which ends the reading there, so that a machine
// with many mounts pays little for them; where none has it, as in a chroot
// whose root's mount lies outside it, or the ID cannot be told, the mount
// whose mount point holds the directory most closely, the last one there
// where mounts are stacked. Its device is not compared: btrfs gives each
// subvolume a device number of its own. A FUSE driver that names no subtype
// is told by its source. The table is read with plain reads, each line in
// place.
std::string mount_table_type(const std::string& path) {
  const long id = mount_id_of(path);
  const int fd = open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return unknown;
  std::string type = unknown, held;
  std::size_t best = 0;
  char chunk[16384];
  for (bool found = false; !found;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    held.append(chunk, static_cast<std::size_t>(n));
    std::size_t start = 0;
    for (std::size_t line_end; !found && (line_end = held.find('\n', start)) != std::string::npos;
         start = line_end + 1) {
      mount_line m;
      if (!parse_mount_line(held.data() + start, held.data() + line_end, &m))
        continue;
      found = id >= 0 && std::strtol(held.data() + start, nullptr, 10) == id;
      if (!found && !may_hold(m, path, best))
        continue;
      std::string mount_point(m.mount_point, m.mount_point_end);
      if (mount_point.find('\\') != std::string::npos)
        mount_point = unescaped(mount_point);
      if (!found && (!holds(mount_point, path) || mount_point.size() < best))
        continue;
      best = mount_point.size();
      const std::string fs_type(m.type, m.type_end), source(m.source, m.source_end);
      type = fs_type == "fuse" && !source.empty() ? fs_type + " (" + unescaped(source) + ")"
                                                  : fs_type;
    }
    held.erase(0, start);
  }
  close(fd);
  return type;
}

// The names of the file systems statfs tells by their magic numbers
// (linux/magic.h and the file systems' own sources). ext2, ext3 and ext4
// share one.
const struct {
  std::uint32_t magic;
  const char* name;
} magic_names[] = {
    {0xEF53, "ext2/ext3/ext4"}, {0x58465342, "xfs"},      {0x9123683E, "btrfs"},
    {0x01021994, "tmpfs"},      {0x858458F6, "ramfs"},    {0x794C7630, "overlay"},
    {0xF2F52010, "f2fs"},       {0x2FC12FC1, "zfs"},      {0xCA451A4E, "bcachefs"},
    {0x3153464A, "jfs"},        {0x52654973, "reiserfs"}, {0x3434, "nilfs2"},
    {0x4D44, "vfat"},           {0x2011BAB0, "exfat"},    {0x5346544E, "ntfs"},
    {0x482B, "hfsplus"},        {0x15013346, "udf"},      {0x9660, "iso9660"},
    {0x73717368, "squashfs"},   {0xE0F5E1E2, "erofs"},    {0x6969, "nfs"},
    {0xFF534D42, "cifs"},       {0xFE534D42, "smb2"},     {0x01021997, "9p"},
    {0x65735546, "fuse"},       {0x61756673, "aufs"},
};

// (A 32-bit system's f_type is a signed int.)
std::string name_of_magic(const struct statfs& fs) {
  for (const auto& known : magic_names)
    if (static_cast<std::uint32_t>(fs.f_type) == known.magic)
      return known.name;
  return unknown;
}

}  // namespace

std::string numbered_file_system(const std::string& path) {
  struct statfs fs;
  return statfs(path.c_str(), &fs) == 0 ? name_of_magic(fs) : unknown;
}

std::string numbered_file_system_of(std::int64_t handle) {
  struct statfs fs;
  return fstatfs(static_cast<int>(handle), &fs) == 0 ? name_of_magic(fs) : unknown;
}

std::string file_system_type(const std::string& dir) {
  char* real = realpath(dir.c_str(), nullptr);
  if (!real)
    return unknown;
  const std::string path = real;
  std::free(real);
  // Where the mount table cannot tell, as in a chroot whose root's mount lies
  // outside it: the type statfs gives.
  const std::string type = mount_table_type(path);
  return type != unknown ? type : numbered_file_system(path);
}
