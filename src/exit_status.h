#ifndef NSPR_LARGEFILE_CHECK_EXIT_STATUS_H
#define NSPR_LARGEFILE_CHECK_EXIT_STATUS_H

// -1 shows as 255 in a POSIX shell.
const int status_passed = 0;
const int status_failed = 1;
const int status_usage_error = 2;
const int status_not_judged = -1;

// How a part of the run's checks went; the report counts them.
struct tally {
  bool on_nspr = false;   // one failed where NSPR is proven at fault
  bool unjudged = false;  // one could not be judged: not made, or the file is
                          // at fault rather than NSPR
};

// What a run found, gathered as it goes.
struct run_result {
  bool made = false;             // NSPR was reached; else a line said why not
  bool writing_stopped = false;  // the test file's writing stopped short of a
                                 // limit on file size: said on standard error
  bool size_limited = false;     // a limit on file size keeps the scratch file
                                 // short: the finding a short test file gives
  tally probes, calls;
  bool output_lost = false;      // standard output could not be written
};

// The one rule for the status: 1 for a failure proven on NSPR or a limit on
// file size below 5 GiB, whatever else happened; else -1 when anything could
// not be judged or shown; else 0.
int exit_status(const run_result& result);

#endif
