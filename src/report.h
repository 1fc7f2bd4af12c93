#ifndef NSPR_LARGEFILE_CHECK_REPORT_H
#define NSPR_LARGEFILE_CHECK_REPORT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What a run found, gathered once as data as the run goes, and shown on
// standard output in the form chosen: the program's own lines (text), a TAP
// stream for test harnesses, or one JSON document for scripts. Each form is
// a small writer of the same data (report_text.cpp, report_tap.cpp,
// report_json.cpp), so that they cannot drift apart. Standard error keeps its
// lines in every form.

enum report_format { format_text, format_tap, format_json };

enum check_result { check_passed, check_failed, check_not_run };

// One of a probe's three-line reports: "Error, <what> offset 0x<offset>",
// "Got <got>", "Should be <expected>".
struct finding {
  const char* what;
  std::int64_t offset;
  std::string got, expected;
};

enum check_kind {
  probe_check,  // its findings are the reports of the text form
  call_check,   // a line of its own in the text form: "ok ..." or "FAIL ..."
  open_check,   // NSPR refused to open the file: said on standard error
};

// One check: a probe, a call of --all, or NSPR's refusal to open the file.
struct check_record {
  check_kind kind = probe_check;
  std::string name;  // the call and what it concerns: "PR_Seek64 to 0x1000F"
  std::int64_t offset = 0;  // or size
  check_result result = check_passed;
  std::vector<finding> findings;  // a probe's reports
  std::string failure;            // a call's: what happened
  bool position_known = false;    // the file's own position after the check
  std::int64_t position = 0;
  std::string nspr_error, system_error;  // "" where there is none
};

// How the file the probes read came to be.
enum preparation_kind { found_complete, completed, written, scratch };

struct run_report {
  report_format format = format_text;
  std::string directory, file;
  bool prepared = false;
  preparation_kind how = found_complete;
  std::uint64_t bytes_written = 0;
  double seconds = 0;
  std::vector<check_record> checks;
  std::size_t checks_run = 0;
  std::string notice_path;    // the file the user is asked to delete
  std::string not_judged;     // why the run judged nothing
};

// The run's first words, where the form has them.
void begin_report(run_report* report);

// A probe's report, shown at once in text, and kept with its check.
void report_finding(run_report* report, check_record* check, const finding& f);

// A check that has ended, with its findings or its failure, or one that was
// not run.
void report_check(run_report* report, const check_record& check);

// The line that names what --all judges, before its calls.
void report_calls_heading(run_report* report, const std::string& judged);

// The deletion notice, naming the test file.
void report_notice(run_report* report, const std::string& path);

// A run that judged nothing: why is said on standard error, and kept.
void report_not_judged(run_report* report, const std::string& why);

// How many of its checks failed, whatever the reason.
int failed_checks(const run_report& report);

// Ends the report with the run's status and its verdict in words.
void finish_report(run_report* report, int status, const std::string& verdict);

#endif
