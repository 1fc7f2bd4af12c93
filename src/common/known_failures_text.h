#ifndef NSPR_LARGEFILE_CHECK_KNOWN_FAILURES_TEXT_H
#define NSPR_LARGEFILE_CHECK_KNOWN_FAILURES_TEXT_H

// known-failures.txt as it is, built in.
extern const char known_failures_text[];

#endif
