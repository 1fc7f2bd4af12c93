#ifndef NSPR_LARGEFILE_CHECK_ERRORS_H
#define NSPR_LARGEFILE_CHECK_ERRORS_H

#include <cstdint>
#include <prtypes.h>
#include <string>

// The lines on standard error that say why a run fell short, each one line
// that starts "Error, ", written whether or not standard error is a terminal.
// Standard output keeps the reports and the notice alone.

void print_error(const std::string& text);

// NSPR's name for its last error, or "error N" for a code it has no name for.
std::string nspr_error_name();

// PR_Open refused the file: NSPR's name for the error and the system's words.
void report_nspr_open_failure(const std::string& path);

// After a byte that broke the pattern: reads the byte at offset from the file
// itself through NSPR's native handle, and when the file holds the very byte
// that NSPR delivered, says that the file is damaged and is to be made again,
// and returns true. When the file holds the pattern's byte the fault is
// NSPR's, and nothing is added.
bool report_if_damaged(std::int64_t handle, const std::string& path,
                       PRInt64 offset, unsigned char delivered);

// PR_Seek64 answered a position other than the one the file itself has.
void report_seek_disagreement(PRInt64 answer, PRInt64 position);

// After the end of the file was met below the length the file was prepared
// with: when the file is now shorter than that, says so and returns true.
bool report_if_cut_short(std::int64_t handle, const std::string& path,
                         std::uint64_t prepared_length);

// Standard output that could not be written is no success: says so and
// returns the status to end with, which keeps a failed check's 1.
int status_after_output(int status);

#endif
