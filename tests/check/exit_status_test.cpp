// The status and the verdict, read from records as a run leaves them.

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "exit_status.h"
#include "verdict.h"

namespace {

// One run to build and the outcome it must have. The cases fill the members by position, so a
// member added or moved here has to be matched in every row. A status of 0 goes with "passed", 1
// with failed checks and -1 with "not judged".
struct record_case {
  const char* name;
  std::vector<check_result> probes;  // each a probe's check, in order
  bool a_call = false;               // a passed call of --all besides
  const char* not_judged = "";       // the run's reason
  bool notice = false;               // it asks for the test file's deletion
  bool output_lost = false;
  int status;
  const char* verdict;
};

// Builds the record a run would leave: the probes' checks in order, then the call, then what
// concerns the whole run.
run_record record_of(const record_case& c) {
  run_record run;
  for (const check_result result : c.probes) {
    check_record check;
    check.result = result;
    // One finding for each failed check, so {fail, unjudged, fail} holds two findings and expects
    // "failed 2 checks".
    if (result == check_failed)
      check.findings.push_back({"could not read the byte at", 0x1000F, "end of file", "0x0F"});
    run.checks.push_back(check);
  }
  if (c.a_call) {
    check_record call;
    call.kind = call_check;
    call.result = check_passed;
    run.checks.push_back(call);
  }
  run.not_judged = c.not_judged;
  // The path stays unset without a notice; with lost output, this decides between 0 and -1 for two
  // passed probes.
  if (c.notice)
    run.notice_path = "/tmp/testlargefile.txt";
  run.output_lost = c.output_lost;
  return run;
}

class Records : public ::testing::TestWithParam<record_case> {};

TEST_P(Records, HaveTheirStatusAndVerdict) {
  const run_record run = record_of(GetParam());
  const run_outcome outcome = outcome_of(run);
  // The status is asked for in two ways, and both must agree.
  EXPECT_EQ(exit_status(run), GetParam().status);
  EXPECT_EQ(outcome.status, GetParam().status);
  EXPECT_EQ(outcome.verdict, GetParam().verdict);
}

const check_result ok = check_passed, fail = check_failed, unjudged = check_not_judged;

// A failure outranks everything else: it gives 1 even beside an unjudged check, a reason of the
// run or lost output. Without one, a single unjudged check or a reason makes the run -1, as does
// having checked nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, Records,
    ::testing::Values(
        record_case{"nothing_checked", {}, false, "", false, false, -1, "not judged"},
        record_case{"all_passed", {ok, ok, ok}, false, "", true, false, 0, "passed"},
        record_case{"one_failed", {ok, fail, ok}, false, "", true, false, 1, "failed 1 check"},
        record_case{"failed_beside_unjudged", {fail, unjudged, fail}, false, "the disk", true,
                    false, 1, "failed 2 checks"},
        record_case{"a_check_unjudged", {ok, unjudged}, false, "", true, false, -1,
                    "not judged"},
        record_case{"a_reason_of_the_run", {ok, ok}, false, "no scratch file", false, false, -1,
                    "not judged"},
        // Lost output counts only where there were lines to lose.
        record_case{"lost_with_nothing_to_show", {ok, ok}, false, "", false, true, 0, "passed"},
        record_case{"lost_notice", {ok, ok}, false, "", true, true, -1, "not judged"},
        record_case{"lost_line_of_a_call", {ok}, true, "", false, true, -1, "not judged"},
        record_case{"lost_after_a_failure", {fail}, false, "", true, true, 1,
                    "failed 1 check"}),
    [](const ::testing::TestParamInfo<record_case>& info) {
      // GoogleTest needs these names to be unique and made of letters, digits and underscores.
      return std::string(info.param.name);
    });

}  // namespace
