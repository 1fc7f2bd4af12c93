#ifndef NSPR_LARGEFILE_CHECK_VERDICT_H
#define NSPR_LARGEFILE_CHECK_VERDICT_H

#include <string>

#include "run_record.h"

// What was judged, for a porter to tell which build and which disk: NSPR's
// version, its library file as the loader found it, and the file system type
// of the run's directory, as in
// "NSPR 4.35 (/lib/x86_64-linux-gnu/libnspr4.so) on ext4".
std::string judged_nspr(const run_record& run);

// The run's outcome, made once from its record and handed to each form of
// the report and to the closing lines, which read it and make none of
// their own.
struct run_outcome {
  int status;            // by the one rule of exit_status.h
  std::string verdict;   // "passed", "failed" and how many checks, or "not judged"
  int failed, not_judged;  // the checks that ended so
};
run_outcome outcome_of(const run_record& run);

#endif
