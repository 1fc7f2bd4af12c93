#include <algorithm>
#include <iostream>
#include <prerror.h>
#include <prio.h>
#include <private/pprio.h>
#include <string>

#include "byte_check.h"
#include "command_line.h"
#include "console.h"
#include "errors.h"
#include "exit_status.h"
#include "native_file.h"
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

// Worst last: a run's verdict is the worst of its probes'.
enum probe_result { probe_passed, file_at_fault, probe_failed };

// The file under the probes. Positions and bytes are proven on its native
// handle, so that no probe takes NSPR's word for where it read.
struct probed_file {
  PRFileDesc* fd;
  std::int64_t handle;
  std::string path;
  std::uint64_t prepared_length;
  bool cut_short;  // and said so
};

// The file's own position, or `otherwise` when it cannot be told.
PRInt64 position_of(const probed_file& f, PRInt64 otherwise) {
  std::uint64_t at = 0;
  return native_position(f.handle, &at) ? static_cast<PRInt64>(at) : otherwise;
}

probe_result seek_probe(probed_file* f, PRInt64 offset) {
  const PRInt64 answer = PR_Seek64(f->fd, offset, PR_SEEK_SET);
  const PRInt64 position = answer == -1 ? answer : position_of(*f, answer);
  if (position != answer)
    report_seek_disagreement(answer, position);
  return check_seek(answer, position, offset) ? probe_passed : probe_failed;
}

// The end of the file below the length it was prepared with is the file's
// fault when it has been cut short since.
probe_result end_of_file(probed_file* f, PRInt64 offset) {
  if (static_cast<std::uint64_t>(offset) >= f->prepared_length)
    return probe_failed;
  if (!f->cut_short)
    f->cut_short = report_if_cut_short(f->handle, f->path, f->prepared_length);
  return f->cut_short ? file_at_fault : probe_failed;
}

probe_result read_probe(probed_file* f, PRInt64 offset) {
  const PRInt64 before = position_of(*f, offset);
  unsigned char byte = 0;
  const PRInt32 result = PR_Read(f->fd, &byte, 1);
  if (!check_read(result, offset))
    return result == 0 ? end_of_file(f, offset) : probe_failed;
  const bool advanced =
      check_advance(position_of(*f, before + 1), before + 1, offset);
  if (check_byte(byte, offset))
    return advanced ? probe_passed : probe_failed;
  const bool damaged = report_if_damaged(f->handle, f->path, offset, byte);
  return advanced && damaged ? file_at_fault : probe_failed;
}

probe_result run_probes(probed_file* f) {
  probe_result worst = probe_passed;
  for (const probe& p : probe_table)
    worst = std::max(worst, p.operation == seek_to ? seek_probe(f, p.offset)
                                                   : read_probe(f, p.offset));
  return worst;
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
bool is_prepared_file(std::int64_t handle, const preparation& prepared) {
  file_id opened;
  return id_of_handle(handle, &opened) && opened == prepared.id;
}

// A file NSPR cannot open because it is too large is the verdict itself.
int nspr_open_failure(const std::string& path) {
  const bool too_big = PR_GetError() == PR_FILE_TOO_BIG_ERROR;
  report_nspr_open_failure(path);
  return too_big ? status_failed : status_not_run;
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
  if (prepared.outcome == file_not_prepared) {
    print_error(prepared.why);
    return status_not_run;
  }

  // NSPR initialises itself on this first call.
  PRFileDesc* fd = PR_Open(test_file_path.c_str(), PR_RDONLY, 0777);
  if (!fd)
    return nspr_open_failure(test_file_path);
  probed_file file{fd, PR_FileDesc2NativeHandle(fd), test_file_path,
                   prepared.length, false};
  if (!is_prepared_file(file.handle, prepared)) {
    PR_Close(fd);
    print_error("will not use " + test_file_path +
                ": it was replaced after it was prepared");
    return status_not_run;
  }
  const probe_result result = run_probes(&file);
  PR_Close(fd);

  print_deletion_notice(test_file_path);
  // Short of a limit on file size, a writing that stopped short (a full disk)
  // says nothing about reading large files; nor does a damaged file.
  if (prepared.outcome == writing_stopped || result == file_at_fault)
    return status_not_run;
  return result == probe_failed ? status_failed : status_passed;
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
