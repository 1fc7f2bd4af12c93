#include "mapped_memory.h"

#include <cstring>

// A view of a file mapping is backed by the file, which the mapping made
// as long as itself.
bool write_mapped(void* page, const void* bytes, std::size_t n) {
  std::memcpy(page, bytes, n);
  return true;
}
