#ifndef NSPR_LARGEFILE_CHECK_EXIT_STATUS_H
#define NSPR_LARGEFILE_CHECK_EXIT_STATUS_H

// -1 shows as 255 in a POSIX shell.
const int status_passed = 0;
const int status_failed = 1;
const int status_usage_error = 2;
const int status_not_run = -1;

#endif
