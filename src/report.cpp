/*
 * Passes a run's checks, notes and errors on to the writer its format selects or to standard
 * error, and keeps them in the run record that the exit status and verdict are worked out from.
 * Messages go through say(), and after each writer call watch_output() looks for lost output.
 * begin_report() comes first, then the checks, and finish_report() last, since it takes the status
 * from what has been gathered.
 */
#include "report.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iostream>

#include "errors.h"
#include "exit_status.h"
#include "line_text.h"
#include "report_writers.h"
#include "verdict.h"

namespace {

// By report_format.
const report_writer* const writers[] = {&text_writer, &tap_writer, &json_writer};

const report_writer& writer_of(const run_record& run) { return *writers[run.format]; }

// Each line once: checks that share a reason share its line.
void say(run_record* run, const std::string& line) {
  if (std::find(run->said.begin(), run->said.end(), line) != run->said.end())
    return;
  run->said.push_back(line);
  std::fprintf(stderr, "%s\n", one_line(line).c_str());
}

void say_error(run_record* run, const std::string& reason) { say(run, "Error, " + reason); }

// The first write that fails sets the stream's error state, and no later
// one makes a call: errno is still that write's.
void watch_output(run_record* run) {
  if (run->output_lost || std::cout.flush())
    return;
  run->output_lost = true;
  run->output_error = errno;
}

std::string reason_line(const check_record& check) {
  return check.kind == call_check ? check.name + " could not be judged: " + check.reason
                                  : check.reason;
}

}  // namespace

void begin_report(run_record* run) {
  writer_of(*run).begin(*run);
  watch_output(run);
}

void report_check(run_record* run, const check_record& check) {
  run->checks.push_back(check);
  if (check.result == check_not_judged) {
    // reason_said silences only the line on standard error; the reason can still become the run's
    // not_judged, where the first one stays.
    if (!check.reason_said)
      say_error(run, reason_line(check));
    if (run->not_judged.empty())
      run->not_judged = reason_line(check);
  }
  writer_of(*run).check(*run, check);
  watch_output(run);
}

// Puts why among the said lines without printing it, so a later report_note() with the same text
// stays silent.
void note_not_judged(run_record* run, const std::string& why) {
  run->said.push_back(why);
  if (run->not_judged.empty())
    run->not_judged = why;
}

void report_not_judged(run_record* run, const std::string& why) {
  say_error(run, why);
  if (run->not_judged.empty())
    run->not_judged = why;
}

void report_error(run_record* run, const std::string& line) { say_error(run, line); }

void report_note(run_record* run, const std::string& line) { say(run, line); }

int finish_report(run_record* run) {
  const int status = exit_status(*run);
  writer_of(*run).end(*run, status, verdict_of(*run));
  watch_output(run);
  if (run->output_lost && output_loss_worth_a_line(run->output_error))
    say_error(run, output_loss_line(run->output_error));
  // Worked out again, since the last flush may have set output_lost after the writer was given
  // status.
  return exit_status(*run);
}
