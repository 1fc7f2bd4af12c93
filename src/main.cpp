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
#include "large_file_calls.h"
#include "pattern_file.h"
#include "scratch_file.h"
#include "temp_dir.h"
#include "verdict.h"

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

struct probe_tally {
  probe_result worst;
  int failed;
};

probe_tally run_probes(probed_file* f) {
  probe_tally tally{probe_passed, 0};
  for (const probe& p : probe_table) {
    const probe_result r =
        p.operation == seek_to ? seek_probe(f, p.offset) : read_probe(f, p.offset);
    tally.worst = std::max(tally.worst, r);
    tally.failed += r != probe_passed;
  }
  return tally;
}

// What a run found: its status and how many checks failed. A run that could
// not be made has said why; one whose file NSPR could not open has no probes
// to report.
struct verdict {
  int status;
  int failed;
  bool made, probed;
};

const verdict not_made = {status_not_run, 0, false, false};

// Anyone who may write the directory could have put another file at the name
// since it was prepared.
bool is_expected_file(std::int64_t handle, const file_id& expected) {
  file_id opened;
  return id_of_handle(handle, &opened) && opened == expected;
}

// Opens the file at path through NSPR, the one expected there, and probes it.
// NSPR initialises itself on the first call.
verdict probe_file(const std::string& path, const file_id& expected,
                   std::uint64_t length) {
  PRFileDesc* fd = PR_Open(path.c_str(), PR_RDONLY, 0777);
  if (!fd) {
    // A file NSPR cannot open because it is too large is the verdict itself.
    const bool too_big = PR_GetError() == PR_FILE_TOO_BIG_ERROR;
    report_nspr_open_failure(path);
    return too_big ? verdict{status_failed, 1, true, false} : not_made;
  }
  probed_file file{fd, PR_FileDesc2NativeHandle(fd), path, length, false};
  if (!is_expected_file(file.handle, expected)) {
    PR_Close(fd);
    print_error("will not use " + path + ": it was replaced after it was prepared");
    return not_made;
  }
  const probe_tally tally = run_probes(&file);
  PR_Close(fd);
  // A damaged or cut file says nothing about NSPR.
  const int status = tally.worst == probe_passed   ? status_passed
                     : tally.worst == file_at_fault ? status_not_run
                                                    : status_failed;
  return verdict{status, tally.failed, true, true};
}

bool make_scratch(const std::string& dir, scratch_file* scratch) {
  std::string why;
  if (!create_scratch(dir, scratch_length, scratch, &why)) {
    print_error("could not create a scratch file in " + dir + ": " + why);
    return false;
  }
  if (lay_out_scratch(*scratch))
    return true;
  print_error("could not write the scratch file " + scratch->path);
  remove_scratch(scratch);
  return false;
}

// With --all: NSPR's other large-file calls, on a scratch file of their own.
verdict add_large_file_calls(verdict v, const std::string& dir,
                             const scratch_file* scratch) {
  scratch_file own;
  if (!scratch && !make_scratch(dir, &own))
    return not_made;
  std::cout << "Checking " << judged_nspr(dir) << std::endl;
  const int failed = check_large_file_calls(scratch ? *scratch : own);
  if (!scratch)
    remove_scratch(&own);
  v.failed += failed;
  if (failed && v.status == status_passed)
    v.status = status_failed;
  return v;
}

void print_deletion_notice(const std::string& path) {
  const char rule[] = "----------------------------------------------------";
  std::cout << rule << std::endl;
  std::cout << "Please delete file " << path << std::endl;
  std::cout << rule << std::endl;
}

// The probes on the test file, prepared first and left in place.
verdict check_test_file(const std::string& dir, bool all) {
  const std::string path = dir + test_file_name;
  const preparation prepared = prepare_test_file(path, stderr_is_terminal());
  if (prepared.outcome == file_not_prepared) {
    print_error(prepared.why);
    return not_made;
  }
  verdict v = probe_file(path, prepared.id, prepared.length);
  if (v.made && all)
    v = add_large_file_calls(v, dir, nullptr);
  if (!v.probed)
    return v;
  print_deletion_notice(path);
  // Short of a limit on file size, a writing that stopped short (a full disk)
  // says nothing about reading large files.
  if (prepared.outcome == writing_stopped)
    v.status = status_not_run;
  return v;
}

// With --quick: the probes on a sparse scratch file, which goes again.
verdict check_scratch_file(const std::string& dir, bool all) {
  scratch_file scratch;
  file_id id;
  if (!make_scratch(dir, &scratch))
    return not_made;
  verdict v = id_of_handle(scratch.handle, &id)
                  ? probe_file(scratch.path, id, scratch_length)
                  : not_made;
  if (v.made && all)
    v = add_large_file_calls(v, dir, &scratch);
  remove_scratch(&scratch);
  return v;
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

int run_check(const check_options& options) {
  std::string dir, why;
  if (!find_dir(options.directory, &dir, &why)) {
    print_error(why);
    return status_not_run;
  }
  const verdict v = options.quick ? check_scratch_file(dir, options.all)
                                  : check_test_file(dir, options.all);
  // A run that ends with -1 judged nothing; its line has said why.
  if (v.made && v.status != status_not_run)
    tell_verdict(v.failed, dir);
  return v.status;
}

}  // namespace

int main(int argc, char** argv) {
  ignore_broken_pipes();
  check_options options;
  int status = status_passed;
  if (read_arguments(argc, argv, &options, &status))
    status = run_check(options);
  return status_after_output(status);
}
