// The program's own lines: the probes' reports, --all's calls and the
// deletion notice, as they have always been written.

#include <iomanip>
#include <iostream>

#include "report_writers.h"

namespace {

void text_begin(const run_record&) {}

// The report leaves standard output in upper-case hexadecimal with fill '0',
// so the offset in the first line of every report after the first one is in
// upper case. That is the report's expected form, kept on purpose.
void text_finding(const finding& f) {
  std::cout << "Error, " << f.what << " offset 0x" << std::hex << f.offset
            << std::endl;
  std::cout << "Got " << std::uppercase << std::setfill('0') << std::hex << f.got
            << std::endl;
  std::cout << "Should be " << f.expected << std::endl;
}

// A call's line says how it went; one that could not be judged has its line
// on standard error alone.
void text_check(const run_record&, const check_record& check) {
  if (!check.heading.empty())
    std::cout << check.heading << std::endl;
  for (const finding& f : check.findings)
    text_finding(f);
  if (check.kind != call_check || check.result == check_not_judged)
    return;
  std::cout << (check.result == check_passed ? "ok " : "FAIL ") << check.name
            << (check.result == check_passed ? "" : ": " + check.failure) << std::endl;
}

void text_end(const run_record& run, int, const std::string&) {
  if (run.notice_path.empty())
    return;
  const char rule[] = "----------------------------------------------------";
  std::cout << rule << std::endl;
  std::cout << "Please delete file " << run.notice_path << std::endl;
  std::cout << rule << std::endl;
}

}  // namespace

const report_writer text_writer = {text_begin, text_check, text_end};
