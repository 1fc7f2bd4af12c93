#ifndef NSPR_LARGEFILE_CHECK_EXIT_STATUS_H
#define NSPR_LARGEFILE_CHECK_EXIT_STATUS_H

#include "run_record.h"

// -1 shows as 255 in a POSIX shell.
const int status_passed = 0;
const int status_failed = 1;
const int status_usage_error = 2;
const int status_not_judged = -1;

// The one rule for the status, the same in every form: 1 for a failure
// proven on NSPR or a limit on file size below 5 GiB, whatever else
// happened; else -1 when anything could not be judged, or when standard
// output was lost and the run had lines to show (has_lines_to_show); else 0.
int exit_status(const run_record& run);

// The same rule, given how many checks failed and how many judged nothing.
int exit_status(const run_record& run, int failed, int not_judged);

// Whether the program's own lines show anything of the run: a report, a
// line of --all, or the deletion notice. A run without (a passing --quick)
// leaves a reader nothing to miss, in whichever form it was written.
bool has_lines_to_show(const run_record& run);

#endif
