/*
 * Boils a run's record down to its exit status, its counts and the words for them.
 */
#include "verdict.h"

#include "exit_status.h"

std::string judged_nspr(const run_record& run) {
  return "NSPR " + run.nspr_version +
         (run.nspr_library.empty() ? "" : " (" + run.nspr_library + ")") + " on " +
         run.file_system;
}

run_outcome outcome_of(const run_record& run) {
  run_outcome outcome{0, "", checks_with(run, check_failed), checks_with(run, check_not_judged)};
  outcome.status = exit_status(run, outcome.failed, outcome.not_judged);
  const int failed = outcome.failed;
  // The status is asked first, so "not judged" wins over any count of failures. Otherwise 0 gives
  // "passed", 1 "failed 1 check" and 3 "failed 3 checks".
  outcome.verdict = outcome.status == status_not_judged ? "not judged"
                    : failed == 0                      ? "passed"
                                                       : "failed " + std::to_string(failed) +
                                                             (failed == 1 ? " check" : " checks");
  return outcome;
}
