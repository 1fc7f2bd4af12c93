// The floor for a later run in instructions: what it must do at the least,
// in the C library's own terms. NSPR opens the file, seeks twice and reads
// the four probe bytes, and the deletion notice is printed through stdio.

#include <cstdio>
#include <prio.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s PATH\n", argv[0]);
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
  std::printf("%s\nPlease delete file %s\n%s\n", rule, argv[1], rule);
  return bytes[0] == 0x0F && bytes[3] == 0x10 ? 0 : 1;
}
