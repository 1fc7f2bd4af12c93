#include "test_file.h"

#include <algorithm>
#include <ext/stdio_filebuf.h>
#include <ios>

#include "safe_file.h"

const char test_file_name[] = "testlargefile.txt";

namespace {

const std::uint64_t block_size = 256;

// Writes the pattern from offset `from` up to `to` through a buffered stream
// at its default buffer size; the stream closes fd. After a first, partial
// block that reaches the next multiple of 256, every block is one write.
void append_pattern(int fd, std::uint64_t from, std::uint64_t to) {
  char block[block_size];
  for (std::uint64_t i = 0; i < block_size; ++i)
    block[i] = static_cast<char>(i);
  __gnu_cxx::stdio_filebuf<char> out(fd, std::ios::out | std::ios::binary);
  for (std::uint64_t at = from; at < to;) {
    const std::uint64_t start = at % block_size;
    const std::uint64_t count = std::min(block_size - start, to - at);
    // A failed write (a full disk) will not mend itself: stop, and let the
    // reads report what is missing.
    if (out.sputn(block + start, static_cast<std::streamsize>(count)) !=
        static_cast<std::streamsize>(count))
      return;
    at += count;
  }
}

}  // namespace

bool prepare_test_file(const std::string& path, std::string* refusal,
                       std::uint64_t length) {
  std::uint64_t current = 0;
  const char* why = refusal_at(path, &current);
  if (!why && current >= length)
    return true;
  int fd = -1;
  if (!why)
    fd = open_for_append(path, &current, &why);
  if (why) {
    *refusal = why;
    return false;
  }
  if (fd >= 0)
    append_pattern(fd, current, length);
  return true;
}
