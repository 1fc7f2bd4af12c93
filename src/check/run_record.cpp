#include "run_record.h"

int checks_with(const run_record& run, check_result result) {
  int n = 0;
  for (const check_record& check : run.checks)
    n += check.result == result;
  return n;
}

std::string cause_line(const cause_record& cause) {
  return cause.system.empty() ? cause.what : cause.what + ": " + cause.system;
}
