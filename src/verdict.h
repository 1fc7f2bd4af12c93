#ifndef NSPR_LARGEFILE_CHECK_VERDICT_H
#define NSPR_LARGEFILE_CHECK_VERDICT_H

#include <string>

// What was judged, for a porter to tell which build and which disk: NSPR's
// version, its library file as the loader found it, and the file system type
// of dir, as in "NSPR 4.35 (/lib/x86_64-linux-gnu/libnspr4.so) on ext4".
std::string judged_nspr(const std::string& dir);

// The verdict in words: "passed", or "failed" and how many checks.
std::string verdict_words(int failed_checks);

// When standard error is a terminal, ends the run there with one line: the
// verdict and what was judged.
void tell_verdict(int failed_checks, const std::string& dir);

#endif
