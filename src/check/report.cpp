#include "report.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "console.h"
#include "exit_status.h"
#include "line_text.h"
#include "program.h"
#include "report_writers.h"
#include "standard_output.h"
#include "verdict.h"

namespace {

// By report_format.
const report_writer* const writers[] = {&text_writer, &tap_writer, &json_writer};

// The form the run is shown in, and the lines standard error has had.
const report_writer* chosen = &text_writer;
std::vector<std::string> said;

bool was_said(const std::string& line) {
  return std::find(said.begin(), said.end(), line) != said.end();
}

void write_line(const std::string& line) { std::fprintf(stderr, "%s\n", one_line(line).c_str()); }

// Each line once: an error or a note said again says nothing new.
void say(const std::string& line) {
  if (was_said(line))
    return;
  said.push_back(line);
  write_line(line);
}

void say_error(const std::string& reason) { say("Error, " + reason); }

std::string output_loss_line(int error) {
  return std::string("could not write to standard output") +
         (error ? std::string(": ") + std::strerror(error) : "");
}

// A reader that closed the pipe on purpose (head, less, a harness that stops
// reading) is worth no line, though the output counts as lost.
bool worth_a_line(int error) { return error != EPIPE; }

void watch_output(run_record* run) {
  int error = 0;
  if (run->output_lost || flush_out(&error))
    return;
  run->output_lost = true;
  run->output_error = error;
}

// A check's cause on its own line: a call's named, as its line on standard
// output is not there to name it.
std::string reason_line(const check_record& check) {
  return check.kind == call_check ? check.name + " could not be judged: " + cause_line(check.why)
                                  : cause_line(check.why);
}

// The closing lines on a terminal: how many checks each cause that left
// more than one unjudged left so (its own line, said where it first showed,
// named the first), then the verdict, counting the checks that judged
// nothing beside the failed ones.
void tell_verdict(const run_record& run, const run_outcome& outcome) {
  if (!stderr_is_terminal() || outcome.status == status_not_judged || run.output_lost)
    return;
  for (const run_record::cause_count& c : run.causes)
    if (c.checks > 1)
      write_line(std::to_string(c.checks) + " checks not judged: " + cause_line(c.cause));
  const std::string besides =
      outcome.not_judged > 0 ? ", " + std::to_string(outcome.not_judged) + " not judged" : "";
  write_line(outcome.verdict + besides + ": " + judged_nspr(run));
}

// Counts the check against its cause, the first time with its line: after
// the check's own lines, and the heading they come under.
void tell_cause(run_record* run, const check_record& check) {
  for (run_record::cause_count& c : run->causes)
    if (c.cause == check.why) {
      ++c.checks;
      return;
    }
  run->causes.push_back({check.why, 1});
  if (!check.why_said)
    say_error(reason_line(check));
  if (run->not_judged.empty())
    run->not_judged = reason_line(check);
}

}  // namespace

int report_answer(const std::string& text) {
  put_out(text);
  int error = 0;
  if (flush_out(&error))
    return status_passed;
  if (worth_a_line(error))
    write_line("Error, " + output_loss_line(error));
  return status_not_judged;
}

int report_usage_error(const std::string& what) {
  write_line(std::string(program_name) + ": " + what + " (see " + program_name + " --help)");
  return status_usage_error;
}

int report_cannot_start(const std::string& why) {
  write_line("Error, " + why);
  return status_not_judged;
}

void begin_report(run_record* run, report_format format) {
  chosen = writers[format];
  chosen->begin(*run);
  watch_output(run);
}

void report_check(run_record* run, const check_record& check) {
  run->checks.push_back(check);
  chosen->check(*run, check);
  watch_output(run);
  if (check.result == check_not_judged)
    tell_cause(run, check);
}

void note_not_judged(run_record* run, const std::string& why) {
  said.push_back(why);
  if (run->not_judged.empty())
    run->not_judged = why;
}

void report_not_judged(run_record* run, const std::string& why) {
  say_error(why);
  if (run->not_judged.empty())
    run->not_judged = why;
}

void report_error(const std::string& line) { say_error(line); }

void report_note(const std::string& line) { say(line); }

int finish_report(run_record* run) {
  const run_outcome outcome = outcome_of(*run);
  const bool lost_before = run->output_lost;
  chosen->end(*run, outcome);
  watch_output(run);
  if (run->output_lost && worth_a_line(run->output_error))
    say_error(output_loss_line(run->output_error));
  tell_verdict(*run, outcome);
  // Output lost by the end's own lines changes the status by the same rule.
  return run->output_lost && !lost_before ? exit_status(*run) : outcome.status;
}
