// TAP: a test point for each check that ran, a YAML block with what a
// failed one got, the deletion notice as a comment, and the plan at the end;
// a run that judged nothing bails out with its reason. The stream uses only
// what TAP 13 and 14 share, and says version 13: harnesses of TAP 14 read
// that, while older ones (prove of Perl before 5.38) refuse a version 14.

#include <iostream>

#include "hex_text.h"
#include "report_writers.h"

namespace {

// A YAML scalar in single quotes, which hold anything but a quote, doubled.
std::string quoted(const std::string& text) {
  std::string q = "'";
  for (const char c : text)
    q += c == '\'' ? std::string("''") : std::string(1, c);
  return q + "'";
}

void yaml(const char* key, const std::string& value) {
  if (!value.empty())
    std::cout << "  " << key << ": " << quoted(value) << "\n";
}

}  // namespace

void tap_begin() { std::cout << "TAP version 13" << std::endl; }

void tap_check(const check_record& check, std::size_t number) {
  const bool passed = check.result == check_passed;
  std::cout << (passed ? "ok " : "not ok ") << number << " - " << check.name << "\n";
  if (!passed) {
    std::cout << "  ---\n";
    if (!check.findings.empty()) {
      const finding& f = check.findings.front();
      yaml("message", std::string("Error, ") + f.what + " offset " + hex_text(f.offset));
      yaml("got", f.got);
      yaml("expected", f.expected);
    } else {
      yaml("got", check.failure);
    }
    if (check.position_known)
      yaml("position", hex_text(check.position));
    yaml("nspr_error", check.nspr_error);
    yaml("system_error", check.system_error);
    std::cout << "  ...\n";
  }
  std::cout.flush();
}

void tap_comment(const std::string& text) { std::cout << "# " << text << std::endl; }

void tap_end(const run_report& report) {
  if (report.not_judged.empty())
    std::cout << "1.." << report.checks_run << std::endl;
  else
    std::cout << "Bail out! " << report.not_judged << std::endl;
}
