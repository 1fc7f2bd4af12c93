#include "scratch_file.h"

#include <cstring>
#include <vector>

#include "native_file.h"

namespace {

// Far enough in that a file system without holes takes a mebibyte or more.
const std::uint64_t hole_probe_at = 16 << 20;

}  // namespace

// A hole the file system tells of settles it at once, with no sync. Else the
// byte is synced, for file systems that count room once it is on the disk,
// and it must have taken room by the file's own count and, where the file
// system states its room, by the drop in its free space: some clients (the
// kernel's cifs, minix) compute the first from the length. The zero byte
// stays, as a hole would read: cutting the file back to nothing would have
// some file systems (ext4) put it on the disk at its close.
bool keeps_no_holes(std::int64_t handle) {
  const std::uint64_t no_holes_room = hole_probe_at / 16;
  std::uint64_t free_before = 0, free_after = 0, room = 0;
  const bool free_told = native_free_space(handle, &free_before);
  bool none = write_at(handle, hole_probe_at - 1, "", 1) &&
              !native_hole_before(handle, hole_probe_at - 1) &&
              native_allocated(handle, &room, true) && room >= no_holes_room;
  if (none && free_told && native_free_space(handle, &free_after))
    none = free_before >= free_after && free_before - free_after >= no_holes_room;
  return none;
}

bool holds_scratch_layout(std::int64_t handle) {
  std::uint64_t length = 0;
  // Made, or probed for holes, or lengthened.
  if (!native_length(handle, &length) ||
      (length != 0 && length != hole_probe_at && length != scratch_length))
    return false;
  if (length < probed_low + scratch_region_size)
    return true;
  std::vector<unsigned char> region(scratch_region_size);
  if (read_at(handle, probed_low, region.data(), region.size()) !=
      static_cast<std::int64_t>(region.size()))
    return false;
  for (std::size_t i = 0; i < region.size(); ++i)
    if (region[i] != 0 && region[i] != scratch_byte(probed_low + i))
      return false;
  return true;
}

unsigned char scratch_byte(std::uint64_t offset) {
  if (scratch_holds_pattern(offset))
    return pattern_byte(offset);
  if (offset < probed_block_size)
    return pattern_byte(offset) ^ 0xFF;
  const std::uint64_t word = offset & ~std::uint64_t{7};
  return static_cast<unsigned char>(word >> (8 * (offset & 7)));
}

namespace {

// A word as the layout stores it, little-endian, whatever the host's order.
std::uint64_t stored(std::uint64_t word) {
  return __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? word : __builtin_bswap64(word);
}

}  // namespace

// A region a word at a time, then the bytes that break the words: the
// probes' blocks and their complements.
bool lay_out_scratch(std::int64_t handle) {
  static_assert(scratch_region_size % 8 == 0, "regions hold whole words");
  std::vector<unsigned char> bytes(scratch_region_size);
  for (const std::uint64_t start : scratch_regions) {
    for (std::size_t i = 0; i < bytes.size(); i += 8) {
      const std::uint64_t word = stored(start + i);
      std::memcpy(&bytes[i], &word, sizeof word);
    }
    for (std::size_t i = 0; i < probed_block_size; ++i)
      bytes[i] = scratch_byte(start + i);
    if (!write_at(handle, start, bytes.data(), bytes.size()))
      return false;
  }
  return true;
}
