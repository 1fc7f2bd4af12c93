#include <string>

#include "command_line.h"
#include "console.h"
#include "errors.h"
#include "exit_status.h"
#include "large_file_calls.h"
#include "probes.h"
#include "report.h"
#include "scratch_file.h"
#include "scratch_use.h"
#include "temp_dir.h"
#include "test_file.h"
#include "verdict.h"

namespace {

// A reason the run cannot go on: said on standard error, and kept as the
// report's reason.
bool refuse(const std::string& why, run_report* report) {
  report_not_judged(report, why);
  return false;
}

// The directory given, or else the user's temporary directory.
bool find_dir(const char* given, std::string* dir, run_report* report) {
  std::string path, why;
  if (given)
    path = given;
  else if (!user_temp_dir(&path))
    return refuse("the system names no temporary directory", report);
  return usable_dir(path, dir, &why) || refuse(why, report);
}

// With --all: NSPR's other large-file calls, on a laid-out scratch file.
void check_calls(const std::string& dir, const scratch_file& scratch,
                 run_result* result, run_report* report) {
  report_calls_heading(report, judged_nspr(dir));
  result->calls = check_large_file_calls(scratch, report);
}

// When no scratch file can be made, its line says why the calls went
// unjudged, and the probes' verdict stands.
void check_calls_on_own_scratch(const std::string& dir, run_result* result,
                                run_report* report) {
  scratch_file scratch;
  std::string why;
  result->calls.unjudged = !open_scratch(dir, &scratch, &why, result, report);
  if (result->calls.unjudged) {
    print_error(why);
    return skip_large_file_calls(report);
  }
  check_calls(dir, scratch, result, report);
  close_scratch(&scratch);
}

// The probes on the test file, prepared first and left in place; with --all
// the calls follow on a scratch file of their own.
void check_test_file(const std::string& dir, bool all, run_result* result,
                     run_report* report) {
  report->file = dir + test_file_name;
  const preparation prepared = prepare_test_file(report->file, stderr_is_terminal());
  if (prepared.outcome == file_not_prepared) {
    refuse(prepared.why, report);
    return;
  }
  report->prepared = true;
  report->how = prepared.written == 0                 ? found_complete
                : prepared.written < prepared.length ? completed
                                                      : written;
  report->bytes_written = prepared.written;
  report->seconds = prepared.seconds;
  // Short of a limit on file size, a writing that stopped short (a full
  // disk) says nothing about reading large files.
  result->writing_stopped = prepared.outcome == writing_stopped;
  const probes_outcome probes =
      run_probes({report->file, prepared.id, prepared.length, !result->writing_stopped},
                 report, &result->probes);
  result->made = probes != not_probed;
  if (result->made && all)
    check_calls_on_own_scratch(dir, result, report);
  if (probes == probed)
    report_notice(report, report->file);
}

// With --quick: the probes, and with --all the calls, on a sparse scratch
// file, which goes again: nothing is left to delete.
void check_scratch_file(const std::string& dir, bool all, run_result* result,
                        run_report* report) {
  scratch_file scratch;
  file_id id;
  std::string why;
  if (!open_scratch(dir, &scratch, &why, result, report)) {
    if (result->size_limited)
      print_error(why);
    else
      refuse(why, report);
    return;
  }
  report->file = scratch.path;
  report->prepared = true;
  report->how = preparation_kind::scratch;
  if (!id_of_handle(scratch.handle, &id))
    refuse("could not identify the scratch file " + scratch.path, report);
  else
    result->made = run_probes({scratch.path, id, scratch_length, true}, report,
                              &result->probes) != not_probed;
  if (result->made && all)
    check_calls(dir, scratch, result, report);
  close_scratch(&scratch);
}

}  // namespace

int main(int argc, char** argv) {
  fill_closed_standard_streams();
  ignore_write_signals();
  check_options options;
  int status = status_passed;
  if (!read_arguments(argc, argv, &options, &status))
    return output_lost() ? status_not_judged : status;
  run_report report;
  report.format = options.format;
  begin_report(&report);
  run_result result;
  if (find_dir(options.directory, &report.directory, &report))
    (options.quick ? check_scratch_file : check_test_file)(report.directory, options.all,
                                                          &result, &report);
  const int failed = failed_checks(report);
  status = exit_status(result);
  finish_report(&report, status,
                status == status_not_judged ? "not judged" : verdict_words(failed));
  result.output_lost = output_lost();
  status = exit_status(result);
  // A run that judged nothing has said why, and one whose lines were lost
  // cannot be summed up.
  if (status != status_not_judged && !result.output_lost)
    tell_verdict(failed, report.directory);
  return status;
}
