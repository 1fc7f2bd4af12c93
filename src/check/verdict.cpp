#include "verdict.h"

#include "exit_status.h"

std::string judged_nspr(const run_record& run) {
  return "NSPR " + run.nspr_version +
         (run.nspr_library.empty() ? "" : " (" + run.nspr_library + ")") + " on " +
         run.file_system;
}

std::string verdict_of(const run_record& run) {
  if (exit_status(run) == status_not_judged)
    return "not judged";
  const int failed = checks_with(run, check_failed);
  return failed == 0 ? "passed"
                     : "failed " + std::to_string(failed) + (failed == 1 ? " check" : " checks");
}
