// Checks that a file is exactly a complete test file: its length is 5 GiB and
// every byte is its offset mod 256. Says where it breaks, if it does.
// Usage: pattern_check FILE

#include <cstdio>

#include "scratch.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pattern_check FILE\n");
    return 2;
  }
  const std::uint64_t length = file_length(argv[1]);
  const std::uint64_t at = first_pattern_break(argv[1]);
  if (length == five_gib && at == five_gib)
    return 0;
  std::printf("%s: %llu bytes, the pattern breaks at offset %llu\n", argv[1],
              static_cast<unsigned long long>(length),
              static_cast<unsigned long long>(at));
  return 1;
}
