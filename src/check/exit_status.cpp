/*
 * Turns a run into the program's status: the one-argument form counts the checks, and the other
 * ranks the outcomes.
 */
#include "exit_status.h"

int exit_status(const run_record& run) {
  return exit_status(run, checks_with(run, check_failed), checks_with(run, check_not_judged));
}

int exit_status(const run_record& run, int failed, int not_judged) {
  if (failed > 0)
    return status_failed;
  // A run with no checks lands here too: nothing was proven, so it is not a pass.
  if (run.checks.empty() || !run.not_judged.empty() || not_judged > 0 ||
      (run.output_lost && has_lines_to_show(run)))
    return status_not_judged;
  return status_passed;
}

bool has_lines_to_show(const run_record& run) {
  if (!run.notice_path.empty())
    return true;
  for (const check_record& check : run.checks)
    if (!check.findings.empty() || check.kind == call_check)
      return true;
  return false;
}
