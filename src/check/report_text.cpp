// The program's own lines: the probes' reports, --all's calls and the
// deletion notice, as they have always been written.

#include <cstdint>
#include <cstdio>

#include "report_writers.h"
#include "standard_output.h"

namespace {

// The run's first report writes its offset in lower case, and every later
// one in upper case: the report's expected form, kept on purpose.
bool is_first_report(const run_record& run, const check_record& check, const finding& f) {
  if (&f != &check.findings.front())
    return false;
  // The record holds this check already, as its last.
  for (std::size_t i = 0; i + 1 < run.checks.size(); ++i)
    if (!run.checks[i].findings.empty())
      return false;
  return true;
}

std::string offset_text(std::int64_t offset, bool lower_case) {
  char text[32];
  std::snprintf(text, sizeof text, lower_case ? "0x%llx" : "0x%llX",
                static_cast<unsigned long long>(offset));
  return text;
}

void line(const std::string& text) {
  int unused = 0;
  put_out(text + "\n");
  flush_out(&unused);
}

void text_begin(const run_record&) {}

void text_finding(const finding& f, bool first) {
  line(std::string("Error, ") + f.what + " offset " + offset_text(f.offset, first));
  line("Got " + f.got);
  line("Should be " + f.expected);
}

// A call's line says how it went, and a FAIL whether it is one of NSPR's
// known bugs or news; one that could not be judged has its line on standard
// error alone.
void text_check(const run_record& run, const check_record& check) {
  if (!check.heading.empty())
    line(check.heading);
  for (const finding& f : check.findings)
    text_finding(f, is_first_report(run, check, f));
  if (check.kind != call_check || check.result == check_not_judged)
    return;
  if (check.result == check_passed)
    return line("ok " + check.name);
  line("FAIL " + check.name + ": " + check.failure + " " +
       failure_mark(known_failure_of(check)));
}

void text_end(const run_record& run, const run_outcome&) {
  if (run.notice_path.empty())
    return;
  const char rule[] = "----------------------------------------------------";
  line(rule);
  line("Please delete file " + run.notice_path);
  line(rule);
}

}  // namespace

const report_writer text_writer = {text_begin, text_check, text_end};
