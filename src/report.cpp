#include "report.h"

#include "errors.h"
#include "report_writers.h"

void begin_report(run_report* report) {
  if (report->format == format_tap)
    tap_begin();
}

void report_finding(run_report* report, check_record* check, const finding& f) {
  check->findings.push_back(f);
  if (report->format == format_text)
    text_finding(f);
}

void report_check(run_report* report, const check_record& check) {
  report->checks.push_back(check);
  if (check.result == check_not_run)
    return;
  ++report->checks_run;
  if (report->format == format_text)
    text_check(check);
  else if (report->format == format_tap)
    tap_check(check, report->checks_run);
}

void report_calls_heading(run_report* report, const std::string& judged) {
  if (report->format == format_text)
    text_line("Checking " + judged);
  else if (report->format == format_tap)
    tap_comment("Checking " + judged);
}

void report_notice(run_report* report, const std::string& path) {
  report->notice_path = path;
  if (report->format == format_text)
    text_notice(path);
  else if (report->format == format_tap)
    tap_comment("Please delete file " + path);
}

void report_not_judged(run_report* report, const std::string& why) {
  print_error(why);
  report->not_judged = why;
}

int failed_checks(const run_report& report) {
  int failed = 0;
  for (const check_record& check : report.checks)
    failed += check.result == check_failed;
  return failed;
}

void finish_report(run_report* report, int status, const std::string& verdict) {
  if (report->format == format_tap)
    tap_end(*report);
  else if (report->format == format_json)
    json_document(*report, status, verdict);
}
