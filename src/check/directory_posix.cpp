#include "directory.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "file_system.h"
#include "line_text.h"

namespace {

std::string absolute(const std::string& path) {
  if (path[0] == '/')
    return path;
  char* cwd = getcwd(nullptr, 0);
  if (!cwd)
    return path;
  std::string joined = cwd;
  std::free(cwd);
  if (joined.back() != '/')
    joined += '/';
  return path == "." ? joined : joined + path;
}


// POSIX ACLs as Linux stores them in an extended attribute: a version, then
// entries of a tag, permissions and an id.
const char acl_attribute[] = "system.posix_acl_access";
const std::uint16_t acl_user = 0x02, acl_group_obj = 0x04, acl_group = 0x08, acl_mask = 0x10;
const std::uint16_t acl_write = 0x02;
const std::size_t acl_header = 4, acl_entry = 8;

struct acl_writer {
  bool found;
  bool user;  // else a group
  std::uint32_t id;
};

std::uint16_t u16_at(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::uint32_t u32_at(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0] | p[1] << 8 | p[2] << 16) |
         static_cast<std::uint32_t>(p[3]) << 24;
}

// One entry of an ACL: its tag, permissions and id.
struct acl_item {
  std::uint16_t tag, permissions;
  std::uint32_t id;
};

// The entries of the directory's ACL; none where it has no ACL.
std::vector<acl_item> acl_of(const std::string& path) {
  unsigned char acl[4096];
  const ssize_t n = getxattr(path.c_str(), acl_attribute, acl, sizeof acl);
  std::vector<acl_item> items;
  for (ssize_t at = static_cast<ssize_t>(acl_header); at + static_cast<ssize_t>(acl_entry) <= n;
       at += static_cast<ssize_t>(acl_entry))
    items.push_back(acl_item{u16_at(acl + at), u16_at(acl + at + 2), u32_at(acl + at + 4)});
  return items;
}

bool mask_writes(const std::vector<acl_item>& acl) {
  for (const acl_item& e : acl)
    if (e.tag == acl_mask)
      return e.permissions & acl_write;
  return true;
}

// The first named user other than the caller, or named group, that an ACL
// entry lets write the directory, the mask allowing.
acl_writer writer_by_acl(const std::vector<acl_item>& acl) {
  if (mask_writes(acl))
    for (const acl_item& e : acl)
      if ((e.permissions & acl_write) &&
          ((e.tag == acl_user && e.id != geteuid()) || e.tag == acl_group))
        return acl_writer{true, e.tag == acl_user, e.id};
  return acl_writer{false, false, 0};
}

// Whether the directory's group can write it. Where it has an ACL with a
// mask, the mode's group bits are that mask, which an entry of the user's
// own widens: the group's own entry says, as far as the mask lets it.
bool group_can_write(const std::vector<acl_item>& acl, const struct stat& st) {
  const bool has_mask = std::any_of(acl.begin(), acl.end(),
                                    [](const acl_item& e) { return e.tag == acl_mask; });
  if (!has_mask)
    return st.st_mode & S_IWGRP;
  for (const acl_item& e : acl)
    if (e.tag == acl_group_obj)
      return (e.permissions & acl_write) && (st.st_mode & S_IWGRP);
  return false;
}

std::string acl_entry_name(const acl_writer& w) {
  if (w.user) {
    const struct passwd* user = getpwuid(w.id);
    return "u:" + (user ? std::string(user->pw_name) : std::to_string(w.id));
  }
  const struct group* group = getgrgid(w.id);
  return "g:" + (group ? std::string(group->gr_name) : std::to_string(w.id));
}

// File systems whose modes come from their mount options: FAT, exFAT, NTFS
// and other FUSE drivers.
bool modes_from_mount(const std::string& path, const struct stat& st) {
  struct stat parent;
  if (stat((path + "/..").c_str(), &parent) != 0 || parent.st_dev == st.st_dev)
    return false;
  const std::string type = numbered_file_system(path);
  for (const char* mode_less : {"vfat", "exfat", "ntfs", "fuse"})
    if (type == mode_less)
      return true;
  return false;
}

// In a user namespace that maps no user to the machine's root, as a rootless
// container or `unshare -r` has, the machine's root owns /, /var and /tmp,
// and the kernel shows every owner it cannot map as the overflow user. Such
// an owner is taken for root: it cannot be told apart from another user
// outside the namespace, and refusing it would refuse every directory.
bool owned_outside_by_root(uid_t owner) {
  std::FILE* overflow = std::fopen("/proc/sys/kernel/overflowuid", "re");
  if (!overflow)
    return false;
  unsigned long overflow_uid = 0;
  const bool told = std::fscanf(overflow, "%lu", &overflow_uid) == 1;
  std::fclose(overflow);
  if (!told || owner != overflow_uid)
    return false;
  std::FILE* map = std::fopen("/proc/self/uid_map", "re");
  if (!map)
    return false;
  unsigned long long inside = 0, outside = 0, count = 0;
  bool read_any = false, maps_root = false;
  while (std::fscanf(map, "%llu %llu %llu", &inside, &outside, &count) == 3) {
    read_any = true;
    maps_root = maps_root || (outside == 0 && count > 0);
  }
  std::fclose(map);
  return read_any && !maps_root;
}

// The refusal for the directory at path, named as `it` says: "it" for the
// directory given, the path of one above it otherwise.
std::string refusal_of(const std::string& path, const struct stat& st, bool given) {
  const std::string it = given ? "it" : path + " (above it)";
  const std::string& ref = path;
  const bool sticky = st.st_mode & S_ISVTX;
  const char own[] = "give a directory of your own, or one like /tmp";
  if ((st.st_mode & S_IWOTH) && !sticky)
    return "others can write " + it + " and it is not sticky; " +
           (given && modes_from_mount(path, st)
                ? "mount it with a umask such as 022, or give another directory"
                : "chmod o-w or chmod +t " + ref + ", or " + own);
  const std::vector<acl_item> acl = sticky ? std::vector<acl_item>{} : acl_of(path);
  const acl_writer by_acl = writer_by_acl(acl);
  if (by_acl.found)
    return "an entry of the ACL of " + it + " lets " + acl_entry_name(by_acl) +
           " write it and it is not sticky; setfacl -x " + acl_entry_name(by_acl) + " " + ref +
           ", or " + own;
  if (!sticky && group_can_write(acl, st))
    return std::string(given ? "its group can write it" : "the group of " + it + " can write it") +
           " and it is not sticky; chmod g-w or chmod +t " + ref + ", or " + own;
  if (st.st_uid != geteuid() && st.st_uid != 0 && !owned_outside_by_root(st.st_uid))
    return it + " belongs to another user, who can rename or remove what is in it; " + own;
  return "";
}

// Whether the directory at path, opened without following a link, is the
// one that was checked. O_PATH needs no right to read it.
bool is_directory_checked(const std::string& path, const struct stat& checked) {
  const int fd = open(path.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat st;
  const bool same = fd >= 0 && fstat(fd, &st) == 0 && st.st_dev == checked.st_dev &&
                    st.st_ino == checked.st_ino;
  if (fd >= 0)
    close(fd);
  return same;
}

std::string parent_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}


// Whether anyone but the user and root could rename or remove what the
// program makes in the directory at path, and so swap it: the rule OpenSSH
// applies to the paths it trusts, for the directory and every one above it
// up to /. Each must belong to root or the user, and neither its group nor
// others (by its mode, or by an entry of its ACL) may write it unless it is
// sticky. Returns "" when none can, else the refusal, naming the first
// directory at fault and the remedy that fits it. The path is resolved
// first: *resolved is the path checked, free of links, and *checked what
// lay there when it was.
std::string others_could_swap(const std::string& path, std::string* resolved,
                              struct stat* checked) {
  char* real = realpath(path.c_str(), nullptr);
  if (!real)
    return std::string("cannot tell who may write it: ") + std::strerror(errno);
  *resolved = real;
  std::free(real);
  std::string dir = *resolved;
  for (bool given = true;; given = false) {
    struct stat st;
    if (lstat(dir.c_str(), &st) != 0)
      return "cannot tell who may write " + dir + ": " + std::strerror(errno);
    if (given)
      *checked = st;
    const std::string refusal = refusal_of(dir, st, given);
    if (!refusal.empty() || dir == "/")
      return refusal;
    dir = parent_of(dir);
  }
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
  std::string resolved;
  struct stat checked = {};
  const std::string refusal = others_could_swap(path, &resolved, &checked);
  if (!refusal.empty()) {
    *why = will_not_use(path, refusal);
    return false;
  }
  // From here on the run names the directory by the path it checked, which
  // no one else can change: a link on the way, re-pointed by its owner,
  // cannot lead it elsewhere. What lies there now must be what was checked.
  if (!is_directory_checked(resolved, checked)) {
    *why = will_not_use(path, "it was replaced while it was looked at");
    return false;
  }
  *dir = resolved;
  if (dir->back() != '/')
    *dir += '/';
  return true;
}
