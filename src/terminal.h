#ifndef NSPR_LARGEFILE_CHECK_TERMINAL_H
#define NSPR_LARGEFILE_CHECK_TERMINAL_H

// Whether standard error is a terminal, where a person may be watching.
bool stderr_is_terminal();

#endif
