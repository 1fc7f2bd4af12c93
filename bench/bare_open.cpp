// The floors of a later run: NSPR opens the file and reads the four probe
// bytes, with nothing checked or printed; or, given "notice", the same with
// the deletion notice printed through stdio, which is what a later run must
// do at the least, in the C library's own terms.

#include <cstdio>
#include <cstring>
#include <prio.h>

int main(int argc, char** argv) {
  const bool notice = argc == 3 && std::strcmp(argv[2], "notice") == 0;
  if (argc != 2 && !notice) {
    std::fprintf(stderr, "usage: %s PATH [notice]\n", argv[0]);
    return 2;
  }
  PRFileDesc* fd = PR_Open(argv[1], PR_RDONLY, 0);
  if (!fd)
    return 1;
  unsigned char bytes[4];
  PR_Seek64(fd, 0x1000F, PR_SEEK_SET);
  PR_Read(fd, &bytes[0], 1);
  PR_Read(fd, &bytes[1], 1);
  PR_Seek64(fd, 0x10000000F, PR_SEEK_SET);
  PR_Read(fd, &bytes[2], 1);
  PR_Read(fd, &bytes[3], 1);
  PR_Close(fd);
  const char rule[] = "----------------------------------------------------";
  if (notice)
    std::printf("%s\nPlease delete file %s\n%s\n", rule, argv[1], rule);
  return bytes[0] == 0x0F && bytes[3] == 0x10 ? 0 : 1;
}
