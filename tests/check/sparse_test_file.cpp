// Makes a complete test file that costs next to no room: 5 GiB long, sparse,
// holding the pattern where the probes read. For disks seeded from outside
// the machine that reads them. Given a LENGTH, makes a test file cut short
// there instead, holding the pattern in its first and last mebibyte, where a
// run looks before it completes one.
// Usage: sparse_test_file FILE [LENGTH]

#include <cstdio>
#include <cstdlib>

#include "scratch.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: sparse_test_file FILE [LENGTH]\n");
    return 2;
  }
  if (argc == 3)
    make_short_test_file(argv[1], std::strtoull(argv[2], nullptr, 10));
  else
    make_sparse_test_file(argv[1]);
  return 0;
}
