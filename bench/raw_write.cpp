// The file system's floor for the first run: the same 5 GiB of pattern written
// with 1 MiB write(2) calls. The benchmark syncs after it as after the check.

#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s PATH\n", argv[0]);
    return 2;
  }
  const std::uint64_t length = 0x140000000;
  std::vector<unsigned char> chunk(1 << 20);
  for (std::size_t i = 0; i < chunk.size(); ++i)
    chunk[i] = static_cast<unsigned char>(i);  // 1 MiB is whole blocks of 256
  const int fd = open(argv[1], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    std::perror(argv[1]);
    return 1;
  }
  for (std::uint64_t done = 0; done < length; done += chunk.size()) {
    if (write(fd, chunk.data(), chunk.size()) !=
        static_cast<ssize_t>(chunk.size())) {
      std::perror("write");
      return 1;
    }
  }
  if (close(fd) != 0) {
    std::perror("close");
    return 1;
  }
  return 0;
}
