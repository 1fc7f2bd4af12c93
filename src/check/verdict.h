#ifndef NSPR_LARGEFILE_CHECK_VERDICT_H
#define NSPR_LARGEFILE_CHECK_VERDICT_H

#include <string>

#include "run_record.h"

// What was judged, for a porter to tell which build and which disk: NSPR's
// version, its library file as the loader found it, and the file system type
// of the run's directory, as in
// "NSPR 4.35 (/lib/x86_64-linux-gnu/libnspr4.so) on ext4".
std::string judged_nspr(const run_record& run);

// The verdict in words: "passed", "failed" and how many checks, or "not
// judged".
std::string verdict_of(const run_record& run);

#endif
