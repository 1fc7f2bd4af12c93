#include <new>
#include <prinit.h>
#include <string>

#include "command_line.h"
#include "console.h"
#include "directory.h"
#include "ending_signals.h"
#include "exit_status.h"
#include "large_file_calls.h"
#include "memory_reserve.h"
#include "nspr_library.h"
#include "pattern_file.h"
#include "platform.h"
#include "probes.h"
#include "report.h"
#include "scratch_file.h"
#include "scratch_use.h"
#include "verdict.h"

namespace {

const char out_of_memory[] = "out of memory";

// The directory given, or else the user's temporary directory.
bool find_dir(const char* given, run_record* run) {
  std::string path, why;
  if (given)
    path = given;
  else if (!user_temp_dir(&path))
    why = "the system names no temporary directory";
  if (why.empty() && usable_dir(path, &run->directory, &why)) {
    // Told once, before the run holds descriptors of its own.
    run->file_system = file_system_type(run->directory);
    return true;
  }
  report_not_judged(run, why);
  return false;
}

// With --all: NSPR's other large-file calls, on a laid-out scratch file.
void check_calls(const scratch_file& scratch, run_record* run) {
  check_large_file_calls(scratch, "Checking " + judged_nspr(*run), run);
}

// When no scratch file can be made, its line says why the calls went
// unjudged, and the probes' verdict stands.
void check_calls_on_own_scratch(run_record* run) {
  scratch_file scratch;
  std::string why;
  if (!open_scratch(run->directory, &scratch, &why, run)) {
    report_not_judged(run, why);
    return skip_large_file_calls(why, run);
  }
  check_calls(scratch, run);
  close_scratch(&scratch);
}

preparation_kind kind_of(const preparation& prepared) {
  return prepared.written == 0               ? found_complete
         : prepared.written < prepared.length ? completed
                                              : written;
}

// The probes on the test file, prepared first and left in place; with --all
// the calls follow on a scratch file of their own.
void check_test_file(bool all, run_record* run) {
  run->file = run->directory + test_file_name;
  const preparation prepared = prepare_test_file(run->file, stderr_is_terminal());
  if (prepared.outcome == file_not_prepared)
    return report_not_judged(run, prepared.why);
  run->prepared = true;
  run->how = kind_of(prepared);
  run->bytes_written = prepared.written;
  run->seconds = prepared.seconds;
  // Short of a limit on file size, a writing that stopped short (a full
  // disk) says nothing about reading large files.
  const bool stopped = prepared.outcome == writing_stopped;
  if (stopped)
    note_not_judged(run, prepared.why);
  const probes_outcome probes =
      run_probes({run->file, prepared.id, prepared.length, stopped ? prepared.why : "",
                  run->how == found_complete},
                 run);
  if (probes != not_probed && all)
    check_calls_on_own_scratch(run);
  // A file NSPR refused as too large is a test file all the same.
  if (probes != not_probed)
    run->notice_path = run->file;
}

// With --quick: the probes, and with --all the calls, on a sparse scratch
// file, which goes again: nothing is left to delete.
void check_scratch_file(bool all, run_record* run) {
  scratch_file scratch;
  file_id id;
  std::string why;
  if (!open_scratch(run->directory, &scratch, &why, run))
    return report_no_scratch(run, why);
  run->file = scratch.path;
  run->prepared = true;
  run->how = preparation_kind::scratch;
  if (!id_of_handle(scratch.handle, &id))
    report_not_judged(run, "could not identify the scratch file " + scratch.path);
  else if (run_probes({scratch.path, id, scratch_length, "", false}, run) != not_probed && all)
    check_calls(scratch, run);
  close_scratch(&scratch);
}

// The run into *run, whose report *reporting says has begun.
int run_check(int argc, char** argv, run_record* run, bool* reporting) {
  check_options options;
  run->nspr_version = PR_GetVersion();
  run->nspr_library = nspr_library_file();
  run->platform = this_platform();
  switch (read_arguments(argc, argv, &options)) {
    case asked_nothing: return report_usage_error(options.usage_error);
    case asked_help: return report_answer(usage_text());
    case asked_version: return report_answer(version_text(*run));
    case asked_run: break;
  }
  begin_report(run, options.format);
  *reporting = true;
  if (find_dir(options.directory, run))
    (options.quick ? check_scratch_file : check_test_file)(options.all, run);
  if (memory_ran_out())
    report_not_judged(run, out_of_memory);
  return finish_report(run);
}

// Short of memory even with the reserve, the run can judge nothing more; it
// ends its report whole on what is left.
int end_out_of_memory(run_record* run, bool reporting) {
  remove_scratch_in_use();
  release_memory_reserve();
  if (!reporting)
    return report_cannot_start(out_of_memory);
  report_not_judged(run, out_of_memory);
  return finish_report(run);
}

}  // namespace

int main(int argc, char** argv) {
  if (!fill_closed_standard_streams())
    return report_cannot_start("a standard stream is closed, and neither /dev/null nor / "
                               "can be opened in its place");
  ignore_write_signals();
  if (!keep_memory_in_reserve())
    return report_cannot_start(out_of_memory);
  run_record run;
  bool reporting = false;
  try {
    return run_check(argc, argv, &run, &reporting);
  } catch (const std::bad_alloc&) {
    return end_out_of_memory(&run, reporting);
  }
}
