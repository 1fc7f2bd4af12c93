#include <iostream>
#include <string>

#include "command_line.h"
#include "console.h"
#include "errors.h"
#include "exit_status.h"
#include "large_file_calls.h"
#include "probes.h"
#include "scratch_file.h"
#include "temp_dir.h"
#include "test_file.h"
#include "verdict.h"

namespace {

// The directory given, or else the user's temporary directory; false, with
// its line said, when there is none to use.
bool find_dir(const char* given, std::string* dir) {
  std::string path, why;
  if (given)
    path = given;
  else if (!user_temp_dir(&path))
    why = "the system names no temporary directory";
  if (why.empty() && usable_dir(path, dir, &why))
    return true;
  print_error(why);
  return false;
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

// With --all: NSPR's other large-file calls, on a laid-out scratch file.
void check_calls(const std::string& dir, const scratch_file& scratch,
                 run_result* result) {
  std::cout << "Checking " << judged_nspr(dir) << std::endl;
  result->calls = check_large_file_calls(scratch);
}

void print_deletion_notice(const std::string& path) {
  const char rule[] = "----------------------------------------------------";
  std::cout << rule << std::endl;
  std::cout << "Please delete file " << path << std::endl;
  std::cout << rule << std::endl;
}

// When no scratch file can be made, its line says why the calls went
// unjudged, and the probes' verdict stands.
void check_calls_on_own_scratch(const std::string& dir, run_result* result) {
  scratch_file scratch;
  result->calls.unjudged = !make_scratch(dir, &scratch);
  if (result->calls.unjudged)
    return;
  check_calls(dir, scratch, result);
  remove_scratch(&scratch);
}

// The probes on the test file, prepared first and left in place; with --all
// the calls follow on a scratch file of their own.
void check_test_file(const std::string& dir, bool all, run_result* result) {
  const std::string path = dir + test_file_name;
  const preparation prepared = prepare_test_file(path, stderr_is_terminal());
  if (prepared.outcome == file_not_prepared) {
    print_error(prepared.why);
    return;
  }
  // Short of a limit on file size, a writing that stopped short (a full
  // disk) says nothing about reading large files.
  result->writing_stopped = prepared.outcome == writing_stopped;
  const probes_outcome probes = run_probes(
      {path, prepared.id, prepared.length, !result->writing_stopped}, &result->probes);
  result->made = probes != not_probed;
  if (result->made && all)
    check_calls_on_own_scratch(dir, result);
  if (probes == probed)
    print_deletion_notice(path);
}

// With --quick: the probes, and with --all the calls, on a sparse scratch
// file, which goes again: nothing is left to delete.
void check_scratch_file(const std::string& dir, bool all, run_result* result) {
  scratch_file scratch;
  file_id id;
  if (!make_scratch(dir, &scratch))
    return;
  result->made = id_of_handle(scratch.handle, &id) &&
                 run_probes({scratch.path, id, scratch_length, true},
                            &result->probes) != not_probed;
  if (result->made && all)
    check_calls(dir, scratch, result);
  remove_scratch(&scratch);
}

}  // namespace

int main(int argc, char** argv) {
  ignore_broken_pipes();
  check_options options;
  int status = status_passed;
  if (!read_arguments(argc, argv, &options, &status))
    return output_lost() ? status_not_judged : status;
  std::string dir;
  run_result result;
  if (find_dir(options.directory, &dir))
    (options.quick ? check_scratch_file : check_test_file)(dir, options.all, &result);
  result.output_lost = output_lost();
  status = exit_status(result);
  // A run that judged nothing has said why, and one whose lines were lost
  // cannot be summed up.
  if (status != status_not_judged && !result.output_lost)
    tell_verdict(result.probes.failed + result.calls.failed, dir);
  return status;
}
