// Makes a complete test file that costs next to no room: 5 GiB long, sparse,
// holding the pattern where the probes read. For disks seeded from outside
// the machine that reads them.
// Usage: sparse_test_file FILE

#include <cstdio>

#include "scratch.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sparse_test_file FILE\n");
    return 2;
  }
  make_sparse_test_file(argv[1]);
  return 0;
}
