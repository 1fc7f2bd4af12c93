#ifndef NSPR_LARGEFILE_CHECK_SCRATCH_USE_H
#define NSPR_LARGEFILE_CHECK_SCRATCH_USE_H

#include <string>

#include "run_record.h"
#include "scratch_file.h"

// The scratch file as a run uses it, with the lines that say how that went.

// Removes what killed runs left in dir, saying so, then makes a laid-out
// scratch file there. False when it cannot be had: *why is the line that
// says so, not yet said. A limit on file size that keeps it short is a
// finding, as it is for the test file: a failed check of the record's.
bool open_scratch(const std::string& dir, scratch_file* scratch, std::string* why,
                  run_record* run);

// Says why, after open_scratch failed: a reason the run could not be judged,
// unless a failed check (a limit on file size) judges it already.
void report_no_scratch(run_record* run, const std::string& why);

// Removes it; a removal that fails is said, and changes no status.
void close_scratch(scratch_file* scratch);

#endif
