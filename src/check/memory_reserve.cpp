#include "memory_reserve.h"

#include <cstdlib>
#include <new>

namespace {

// Enough for the last lines of any form and the strings that make them.
const std::size_t part_size = 64 << 10;

void* going_on = nullptr;
void* for_the_end = nullptr;
bool ran_out = false;

// Called by operator new when an allocation fails: the first time it frees
// the first part, so that the allocation is tried again and succeeds; after
// that it fails as new would.
void draw_on_reserve() {
  ran_out = true;
  if (!going_on)
    throw std::bad_alloc();
  std::free(going_on);
  going_on = nullptr;
}

}  // namespace

bool keep_memory_in_reserve() {
  going_on = std::malloc(part_size);
  for_the_end = std::malloc(part_size);
  if (!going_on || !for_the_end) {
    release_memory_reserve();
    return false;
  }
  std::set_new_handler(draw_on_reserve);
  return true;
}

bool memory_ran_out() { return ran_out; }

void release_memory_reserve() {
  std::set_new_handler(nullptr);
  std::free(going_on);
  std::free(for_the_end);
  going_on = for_the_end = nullptr;
}
