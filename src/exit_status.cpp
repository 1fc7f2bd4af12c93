/*
 * Turns a run's record into its exit status; a run with no checks never passes.
 */
#include "exit_status.h"

int exit_status(const run_record& run) {
  if (checks_with(run, check_failed) > 0)
    return status_failed;
  if (run.checks.empty() || !run.not_judged.empty() ||
      checks_with(run, check_not_judged) > 0 || run.output_lost)
    return status_not_judged;
  return status_passed;
}
