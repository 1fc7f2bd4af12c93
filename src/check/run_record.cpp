#include "run_record.h"

int checks_with(const run_record& run, check_result result) {
  int n = 0;
  for (const check_record& check : run.checks)
    n += check.result == result;
  return n;
}
