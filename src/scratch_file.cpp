#include "scratch_file.h"

#include <vector>

#include "native_file.h"

namespace {

bool write_region(std::int64_t handle, std::uint64_t offset, unsigned char flip) {
  std::vector<unsigned char> bytes(scratch_region_size);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = pattern_byte(offset + i) ^ flip;
  return write_at(handle, offset, bytes.data(), bytes.size());
}

}  // namespace

bool lay_out_scratch(const scratch_file& file) {
  for (const std::uint64_t offset : scratch_regions)
    if (!write_region(file.handle, offset, 0) ||
        (offset >= four_gib && !write_region(file.handle, offset - four_gib, 0xFF)))
      return false;
  return true;
}
