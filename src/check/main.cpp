#include <new>
#include <prinit.h>
#include <string>

#include "command_line.h"
#include "console.h"
#include "directory.h"
#include "ending_signals.h"
#include "file_system.h"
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

// Whether the report shows the run's file system (TAP, JSON, the calls'
// heading, the scratch's limits, the verdict on a terminal): a later text
// run off one does not look it up, which would cost more than its own work.
bool shows_file_system(const check_options& options) {
  return options.format != format_text || options.all || options.quick || stderr_is_terminal();
}

// The directory given, or else the user's temporary directory.
bool find_dir(const check_options& options, run_record* run) {
  std::string path, why;
  if (options.directory)
    path = options.directory;
  else if (!user_temp_dir(&path))
    why = "the system names no temporary directory";
  if (why.empty() && usable_dir(path, &run->directory, &why)) {
    // Told once, before the run holds descriptors of its own.
    if (shows_file_system(options))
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

// The probes on the test file, prepared first and left in place; with --all
// the calls follow on a scratch file of their own.
void check_test_file(bool all, run_record* run) {
  run->file = run->directory + test_file_name;
  run->prepared = prepare_test_file(run->file, stderr_is_terminal());
  const preparation& prepared = run->prepared;
  if (prepared.outcome == file_not_prepared)
    return report_not_judged(run, prepared.why);
  // Short of a limit on file size, a writing that stopped short (a full
  // disk) says nothing about reading large files.
  if (prepared.outcome == writing_stopped)
    note_not_judged(run, prepared.why);
  const probes_outcome probes = run_probes(run);
  if (probes != not_probed && all)
    check_calls_on_own_scratch(run);
  // A file NSPR refused as too large is a test file all the same.
  if (probes != not_probed)
    run->notice_path = run->file;
}

// With --quick: the probes, and the calls with --all, on a scratch file that goes again.
void check_scratch_file(bool all, run_record* run) {
  scratch_file scratch;
  std::string why;
  if (!open_scratch(run->directory, &scratch, &why, run))
    return report_no_scratch(run, why);
  run->file = scratch.path;
  run->prepared = {file_ready, "", {0, 0}, scratch_length, 0, 0, preparation_kind::scratch};
  if (!id_of_handle(scratch.handle, &run->prepared.id))
    report_not_judged(run, "could not identify the scratch file " + scratch.path);
  else if (run_probes(run) != not_probed && all)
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
  if (find_dir(options, run))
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
