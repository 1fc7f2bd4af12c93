#include "scratch_file.h"

#include <vector>

#include "native_file.h"

namespace {

// Far enough in that a file system without holes takes a mebibyte or more.
const std::uint64_t hole_probe_at = 16 << 20;

}  // namespace

bool keeps_no_holes(std::int64_t handle) {
  std::uint64_t room = 0;
  const bool none = write_at(handle, hole_probe_at - 1, "", 1) &&
                    native_allocated(handle, &room) && room >= hole_probe_at / 16;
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

bool lay_out_scratch(const scratch_file& file) {
  std::vector<unsigned char> bytes(scratch_region_size);
  for (const std::uint64_t start : scratch_regions) {
    for (std::size_t i = 0; i < bytes.size(); ++i)
      bytes[i] = scratch_byte(start + i);
    if (!write_at(file.handle, start, bytes.data(), bytes.size()))
      return false;
  }
  return true;
}
