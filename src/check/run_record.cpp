/*
 * Answers questions about a run's record and words its causes; nothing here changes a record.
 */
#include "run_record.h"

#include "os_error.h"

int checks_with(const run_record& run, check_result result) {
  int n = 0;
  for (const check_record& check : run.checks)
    n += check.result == result;
  return n;
}

const known_failure* known_failure_of(const check_record& check) {
  if (check.result != check_failed)
    return nullptr;
  // Only the first finding's got text is matched; later findings play no part, and the failure
  // text serves where there are none.
  return known_failure_of(check.name,
                          check.findings.empty() ? check.failure : check.findings.front().got);
}

std::string cause_line(const cause_record& cause) {
  return cause.system.empty() ? cause.what : cause.what + ": " + cause.system;
}

cause_record own_call_failed(const char* call, const std::string& path) {
  return {std::string("the program's own ") + call + " of " + path + " failed",
          os_error_text(last_os_error())};
}
