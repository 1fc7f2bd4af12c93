/*
 * Copies into a mapped page under a temporary SIGBUS handler that jumps out of a failing copy.
 */
#include "mapped_memory.h"

#include <csetjmp>
#include <csignal>
#include <cstring>

namespace {

sigjmp_buf not_backed;

void on_bus_error(int) { siglongjmp(not_backed, 1); }

}  // namespace

bool write_mapped(void* page, const void* bytes, std::size_t n) {
  struct sigaction catching = {}, before = {};
  catching.sa_handler = on_bus_error;
  sigemptyset(&catching.sa_mask);
  if (sigaction(SIGBUS, &catching, &before) != 0)
    return false;
  bool written = false;
  // The signal mask saved here unblocks SIGBUS again after the jump out of its handler.
  if (sigsetjmp(not_backed, 1) == 0) {
    std::memcpy(page, bytes, n);
    written = true;
  }
  sigaction(SIGBUS, &before, nullptr);
  return written;
}
