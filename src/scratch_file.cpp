#include "scratch_file.h"

#include <vector>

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

unsigned char scratch_byte(std::uint64_t offset) {
  if (scratch_holds_pattern(offset))
    return pattern_byte(offset);
  if (offset < probed_block_size)
    return pattern_byte(offset) ^ 0xFF;
  const std::uint64_t word = offset & ~std::uint64_t{7};
  return static_cast<unsigned char>(word >> (8 * (offset & 7)));
}

// A region a word at a time, then the bytes that break the words: the
// probes' blocks and their complements.
bool lay_out_scratch(const scratch_file& file) {
  static_assert(scratch_region_size % 8 == 0, "regions hold whole words");
  std::vector<unsigned char> bytes(scratch_region_size);
  for (const std::uint64_t start : scratch_regions) {
    for (std::size_t i = 0; i < bytes.size(); i += 8) {
      const std::uint64_t word = start + i;
      for (std::size_t b = 0; b < 8; ++b)
        bytes[i + b] = static_cast<unsigned char>(word >> (8 * b));
    }
    for (std::size_t i = 0; i < probed_block_size; ++i)
      bytes[i] = scratch_byte(start + i);
    if (!write_at(file.handle, start, bytes.data(), bytes.size()))
      return false;
  }
  return true;
}
