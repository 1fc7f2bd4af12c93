// The program's own lines: the probes' reports, --all's calls and the
// deletion notice, as they have always been written.

#include <iomanip>
#include <iostream>

#include "report_writers.h"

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

void text_check(const check_record& check) {
  if (check.kind != call_check)
    return;
  std::cout << (check.result == check_passed ? "ok " : "FAIL ") << check.name
            << (check.result == check_passed ? "" : ": " + check.failure) << std::endl;
}

void text_line(const std::string& line) { std::cout << line << std::endl; }

void text_notice(const std::string& path) {
  const char rule[] = "----------------------------------------------------";
  std::cout << rule << std::endl;
  std::cout << "Please delete file " << path << std::endl;
  std::cout << rule << std::endl;
}
