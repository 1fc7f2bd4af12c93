// Checks that a file is exactly a complete test file: its length is 5 GiB and
// every byte is its offset mod 256. Says where it breaks, if it does.
// Usage: pattern_check FILE

#include <cstdio>

#include "scratch.h"

int main(int argc, char** argv) {
  const unsigned long long five_gib = 0x140000000ull;
  if (argc != 2) {
    std::fprintf(stderr, "usage: pattern_check FILE\n");
    return 2;
  }
  const unsigned long long length = file_length(argv[1]);
  const unsigned long long at = first_pattern_break(argv[1]);
  if (length == five_gib && at == five_gib)
    return 0;
  std::printf("%s: %llu bytes, the pattern breaks at offset %llu\n", argv[1],
              length, at);
  return 1;
}
