#ifndef NSPR_LARGEFILE_CHECK_EXIT_STATUS_H
#define NSPR_LARGEFILE_CHECK_EXIT_STATUS_H

#include "run_record.h"

// -1 shows as 255 in a POSIX shell.
const int status_passed = 0;
const int status_failed = 1;
const int status_usage_error = 2;
const int status_not_judged = -1;

// The one rule for the status: 1 for a failure proven on NSPR or a limit on
// file size below 5 GiB, whatever else happened; else -1 when anything could
// not be judged or shown; else 0.
int exit_status(const run_record& run);

#endif
