#ifndef NSPR_LARGEFILE_CHECK_COMMAND_LINE_H
#define NSPR_LARGEFILE_CHECK_COMMAND_LINE_H

#include "report.h"

// What the arguments ask of a run.
struct check_options {
  const char* directory;  // the DIRECTORY argument, or null for the
                          // temporary directory
  bool all;               // --all: NSPR's other large-file calls too
  bool quick;             // --quick: on a sparse scratch file, not the test file
  report_format format;   // --format: how standard output shows the results
};

// Reads the arguments. Returns true when the check is to run, as *options
// say. Otherwise it has answered them, with the usage text, its version or a
// usage error, touching no file, and *status is the exit status for that
// answer.
bool read_arguments(int argc, char** argv, check_options* options, int* status);

#endif
