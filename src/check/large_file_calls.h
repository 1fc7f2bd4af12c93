#ifndef NSPR_LARGEFILE_CHECK_LARGE_FILE_CALLS_H
#define NSPR_LARGEFILE_CHECK_LARGE_FILE_CALLS_H

#include <string>

#include "run_record.h"
#include "scratch_file.h"

// NSPR's other large-file calls, beyond the probes: memory maps, the 64-bit
// sizes and seeks from elsewhere than the start, writes, and the 32-bit calls,
// which must refuse a file past 4 GiB or be exact, never cut it short. They
// run on a laid-out scratch file, never on the test file.

// Runs each check of the call table, a check of the record's named after the
// call and the offset or size it concerns, with what happened where it
// failed; each failure is NSPR's, and a call the system's limits or the disk
// kept from running is not judged. The first check carries the heading. The
// scratch's length may change.
void check_large_file_calls(const scratch_file& scratch, const std::string& heading,
                            run_record* run);

// Records each call as not judged for why, said already: there was no
// scratch file to run them on.
void skip_large_file_calls(const std::string& why, run_record* run);

#endif
