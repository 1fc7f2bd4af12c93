#include <iostream>
#include <prio.h>
#include <private/pprio.h>
#include <string>

#include "byte_check.h"
#include "command_line.h"
#include "console.h"
#include "errors.h"
#include "exit_status.h"
#include "pattern_file.h"
#include "temp_dir.h"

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

bool run_probe(PRFileDesc* fd, const probe& p, const std::string& path) {
  if (p.operation == seek_to)
    return check_seek(PR_Seek64(fd, p.offset, PR_SEEK_SET), p.offset);
  unsigned char byte = 0;
  if (!check_read(PR_Read(fd, &byte, 1), p.offset))
    return false;
  if (check_byte(byte, p.offset))
    return true;
  report_if_damaged(fd, path, p.offset, byte);
  return false;
}

bool run_probes(PRFileDesc* fd, const std::string& path) {
  bool passed = true;
  for (const probe& p : probe_table)
    passed = run_probe(fd, p, path) && passed;
  return passed;
}

void print_deletion_notice(const std::string& path) {
  const char rule[] = "----------------------------------------------------";
  std::cout << rule << std::endl;
  std::cout << "Please delete file " << path << std::endl;
  std::cout << rule << std::endl;
}

// The directory given, or else the user's temporary directory.
bool find_dir(const char* given, std::string* dir, std::string* why) {
  std::string path;
  if (given)
    path = given;
  else if (!user_temp_dir(&path)) {
    *why = "the system names no temporary directory";
    return false;
  }
  return usable_dir(path, dir, why);
}

// Anyone who may write the directory could have put another file at the name
// since it was prepared.
bool is_prepared_file(PRFileDesc* fd, const preparation& prepared) {
  file_id opened;
  return id_of_handle(PR_FileDesc2NativeHandle(fd), &opened) &&
         opened == prepared.id;
}

int run_check(const char* directory) {
  std::string dir, why;
  if (!find_dir(directory, &dir, &why)) {
    print_error(why);
    return status_not_run;
  }
  const std::string test_file_path = dir + test_file_name;

  const preparation prepared =
      prepare_test_file(test_file_path, stderr_is_terminal());
  if (prepared.outcome == file_refused) {
    std::cout << "Error, will not use " << test_file_path << ": "
              << prepared.why << std::endl;
    return status_not_run;
  }
  if (prepared.outcome == file_not_opened) {
    report_not_opened(test_file_path, prepared);
    return status_not_run;
  }

  // NSPR initialises itself on this first call.
  PRFileDesc* fd = PR_Open(test_file_path.c_str(), PR_RDONLY, 0777);
  if (!fd) {
    report_nspr_open_failure(test_file_path);
    return status_not_run;
  }
  if (!is_prepared_file(fd, prepared)) {
    PR_Close(fd);
    print_error("will not use " + test_file_path +
                ": it was replaced after it was prepared");
    return status_not_run;
  }
  const bool passed = run_probes(fd, test_file_path);
  PR_Close(fd);

  print_deletion_notice(test_file_path);
  // Short of a limit on file size, a writing that stopped short (a full disk)
  // says nothing about reading large files.
  if (prepared.outcome == writing_stopped)
    return status_not_run;
  return passed ? status_passed : status_failed;
}

}  // namespace

int main(int argc, char** argv) {
  ignore_broken_pipes();
  const char* directory = nullptr;
  int status = status_passed;
  if (read_arguments(argc, argv, &directory, &status))
    status = run_check(directory);
  return status_after_output(status);
}
