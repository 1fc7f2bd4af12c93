/*
 * Puts a run's outcome into words and, on a terminal, tells it on standard error. The closing line
 * joins the verdict, the count of checks that judged nothing and what was judged; reasons not yet
 * told go before it.
 */
#include "verdict.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "console.h"
#include "exit_status.h"
#include "line_text.h"
#include "nspr_library.h"

std::string judged_nspr(const run_record& run) {
  return nspr_in_use() + " on " + run.file_system;
}

std::string verdict_of(const run_record& run) {
  // Asked first: a run without a verdict may have no failed check either, and would read as
  // "passed".
  if (exit_status(run) == status_not_judged)
    return "not judged";
  const int failed = checks_with(run, check_failed);
  return failed == 0 ? "passed"
                     : "failed " + std::to_string(failed) + (failed == 1 ? " check" : " checks");
}

// The checks that judged nothing are counted beside the failed ones, as the
// reports before show them; why each judged nothing, where no line has said
// it, comes first.
void tell_verdict(const run_record& run) {
  if (!stderr_is_terminal() || exit_status(run) == status_not_judged || run.output_lost)
    return;
  // This copy grows with each line printed below, so a reason that two checks share is told once.
  std::vector<std::string> told = run.said;
  const auto was_told = [&told](const std::string& line) {
    return std::find(told.begin(), told.end(), line) != told.end();
  };
  for (const check_record& check : run.checks) {
    const std::string line = "Not judged: " + check.reason;
    if (check.result != check_not_judged || was_told(check.reason) ||
        was_told("Error, " + check.reason) || was_told(line))
      continue;
    told.push_back(line);
    std::fprintf(stderr, "%s\n", one_line(line).c_str());
  }
  const int not_judged = checks_with(run, check_not_judged);
  // One failed and two unjudged checks give "failed 1 check, 2 not judged: " and then what was
  // judged.
  const std::string besides =
      not_judged > 0 ? ", " + std::to_string(not_judged) + " not judged" : "";
  std::fprintf(stderr, "%s%s: %s\n", verdict_of(run).c_str(), besides.c_str(),
               one_line(judged_nspr(run)).c_str());
}
