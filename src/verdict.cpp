#include "verdict.h"

#include <cstdio>

#include "console.h"
#include "exit_status.h"
#include "line_text.h"
#include "nspr_library.h"

std::string judged_nspr(const run_record& run) {
  return nspr_in_use() + " on " + run.file_system;
}

std::string verdict_of(const run_record& run) {
  if (exit_status(run) == status_not_judged)
    return "not judged";
  const int failed = checks_with(run, check_failed);
  return failed == 0 ? "passed"
                     : "failed " + std::to_string(failed) + (failed == 1 ? " check" : " checks");
}

void tell_verdict(const run_record& run) {
  if (stderr_is_terminal() && exit_status(run) != status_not_judged && !run.output_lost)
    std::fprintf(stderr, "%s: %s\n", verdict_of(run).c_str(), one_line(judged_nspr(run)).c_str());
}
