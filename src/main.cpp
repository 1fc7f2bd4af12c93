#include <iostream>
#include <prio.h>
#include <string>

#include "byte_check.h"
#include "command_line.h"
#include "exit_status.h"
#include "temp_dir.h"
#include "terminal.h"
#include "test_file.h"

namespace {

enum probe_operation { seek_to, read_byte };

struct probe {
  probe_operation operation;
  PRInt64 offset;
};

// Single bytes just past 64 KiB, then just past 4 GiB where the offset needs
// more than 32 bits. Each second read relies on the first one advancing the
// position by exactly one byte.
const probe probe_table[] = {
    {seek_to, 0x1000F},     {read_byte, 0x1000F},     {read_byte, 0x10010},
    {seek_to, 0x10000000F}, {read_byte, 0x10000000F}, {read_byte, 0x100000010},
};

bool run_probe(PRFileDesc* fd, const probe& p) {
  if (p.operation == seek_to)
    return check_seek(PR_Seek64(fd, p.offset, PR_SEEK_SET), p.offset);
  unsigned char byte = 0;
  return check_read(PR_Read(fd, &byte, 1), p.offset) &&
         check_byte(byte, p.offset);
}

bool run_probes(PRFileDesc* fd) {
  bool passed = true;
  for (const probe& p : probe_table)
    passed = run_probe(fd, p) && passed;
  return passed;
}

void print_deletion_notice(const std::string& path) {
  const char rule[] = "----------------------------------------------------";
  std::cout << rule << std::endl;
  std::cout << "Please delete file " << path << std::endl;
  std::cout << rule << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1)
    return answer_arguments(argc, argv);

  std::string dir;
  if (!user_temp_dir(&dir))
    return status_not_run;
  const std::string test_file_path = dir + test_file_name;

  std::string refusal;
  if (!prepare_test_file(test_file_path, stderr_is_terminal(), &refusal)) {
    std::cout << "Error, will not use " << test_file_path << ": " << refusal
              << std::endl;
    return status_not_run;
  }

  // NSPR initialises itself on this first call.
  PRFileDesc* fd = PR_Open(test_file_path.c_str(), PR_RDONLY, 0777);
  if (!fd)
    return status_not_run;
  const bool passed = run_probes(fd);
  PR_Close(fd);

  print_deletion_notice(test_file_path);
  return passed ? status_passed : status_failed;
}
