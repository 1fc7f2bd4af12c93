#include "scratch_layout.h"

#include <cstring>
#include <vector>

#include "native_file.h"

unsigned char scratch_byte(std::uint64_t offset) {
  if (scratch_holds_pattern(offset))
    return pattern_byte(offset);
  if (offset < probed_block_size)
    return pattern_byte(offset) ^ 0xFF;
  // At 0x80000003 the word is 0x80000000 and the shift is 24, so the byte is 0x80.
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
