#include "scratch_file.h"

#include "native_file.h"

namespace {

// Far enough in that a file system without holes takes a mebibyte or more.
const std::uint64_t hole_probe_at = 16 << 20;

}  // namespace

// A hole the file system tells of settles it at once; so does the room the
// byte took, where it is already counted. Only where neither tells is the
// byte synced, for file systems that count room once it is on the disk.
bool keeps_no_holes(std::int64_t handle) {
  const std::uint64_t no_holes_room = hole_probe_at / 16;
  std::uint64_t room = 0;
  bool none = false;
  if (write_at(handle, hole_probe_at - 1, "", 1) && !native_hole_before(handle, hole_probe_at - 1))
    none = (native_allocated(handle, &room, false) && room >= no_holes_room) ||
           (native_allocated(handle, &room, true) && room >= no_holes_room);
  set_native_length(handle, 0);
  return none;
}
