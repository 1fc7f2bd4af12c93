#ifndef NSPR_LARGEFILE_CHECK_LARGE_FILE_CALLS_H
#define NSPR_LARGEFILE_CHECK_LARGE_FILE_CALLS_H

#include "exit_status.h"
#include "report.h"
#include "scratch_file.h"

// NSPR's other large-file calls, beyond the probes: memory maps, the 64-bit
// sizes and seeks from elsewhere than the start, writes, and the 32-bit calls,
// which must refuse a file past 4 GiB or be exact, never cut it short. They
// run on a laid-out scratch file, never on the test file.

// Runs each check of the call table, a check of the report's named after the
// call and the offset or size it concerns, with what happened where it
// failed; each failure is NSPR's. The scratch's length may change.
tally check_large_file_calls(const scratch_file& scratch, run_report* report);

// Reports each call as not run: there was no scratch file to run them on.
void skip_large_file_calls(run_report* report);

#endif
