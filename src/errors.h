#ifndef NSPR_LARGEFILE_CHECK_ERRORS_H
#define NSPR_LARGEFILE_CHECK_ERRORS_H

#include <string>

// The lines on standard error that say why a run fell short, each one line
// that starts "Error, ", written whether or not standard error is a terminal.
// Standard output keeps the reports and the notice alone.

void print_error(const std::string& text);

// NSPR's name for its last error, or "error N" for a code it has no name for.
std::string nspr_error_name();

// The system's words for the error under NSPR's last one; "" when there is
// none.
std::string nspr_system_error();

// Whether NSPR's last error is a limit of the system's, not a fault of the
// call: no descriptor or no memory left.
bool nspr_error_is_a_system_limit();

// Whether NSPR's last error passes on the system's refusal for a cause of
// its own, which says nothing of NSPR's large files: the disk's (an I/O
// error, no room), the file system's (read-only, no maps), the file's
// rights or absence, or a signal.
bool nspr_error_is_the_systems();

// The line for PR_Open's refusal of the file, after "Error, ": NSPR's name
// for the error and the system's words.
std::string nspr_open_failure(const std::string& path);

// The line for a refusal of path, after "Error, ".
std::string will_not_use(const std::string& path, const std::string& why);

// The line for standard output that could not be written, with the system's
// code for why (0 when none is known).
std::string output_loss_line(int error);

// Whether a loss of standard output is worth that line: not when the reader
// closed the pipe on purpose (head, less, a harness that stops reading),
// which still counts as lost output for the status.
bool output_loss_worth_a_line(int error);

// Standard output that could not be written is no success: says so, and
// returns true.
bool output_lost();

#endif
