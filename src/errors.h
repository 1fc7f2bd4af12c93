#ifndef NSPR_LARGEFILE_CHECK_ERRORS_H
#define NSPR_LARGEFILE_CHECK_ERRORS_H

#include <prio.h>
#include <string>

#include "pattern_file.h"

// The lines on standard error that say why a run fell short, each one line
// that starts "Error, ", written whether or not standard error is a terminal.
// Standard output keeps the reports and the notice alone.

void print_error(const std::string& text);

// The test file could not be created, or opened to be completed.
void report_not_opened(const std::string& path, const preparation& prepared);

// PR_Open refused the file: NSPR's name for the error and the system's words.
void report_nspr_open_failure(const std::string& path);

// After a byte that broke the pattern: reads the byte at offset from the file
// itself, without NSPR, and when the file holds the very byte that NSPR
// delivered, says that the file is damaged and is to be made again. When the
// file holds the pattern's byte the fault is NSPR's, and nothing is added.
void report_if_damaged(PRFileDesc* fd, const std::string& path,
                       PRInt64 offset, unsigned char delivered);

// Standard output that could not be written is no success: says so and
// returns the status to end with, which keeps a failed check's 1.
int status_after_output(int status);

#endif
