#ifndef NSPR_LARGEFILE_CHECK_COMMAND_LINE_H
#define NSPR_LARGEFILE_CHECK_COMMAND_LINE_H

#include <string>

#include "run_record.h"

// What the arguments ask of a run.
struct check_options {
  const char* directory;  // the DIRECTORY argument, or null for the
                          // temporary directory
  bool all;               // --all: NSPR's other large-file calls too
  bool quick;             // --quick: on a sparse scratch file, not the test file
  report_format format;   // --format: how standard output shows the results
  std::string usage_error;  // what is wrong with them, for asked_nothing
};

enum arguments_ask { asked_run, asked_help, asked_version, asked_nothing };

// Reads the arguments into *options, touching no file: a run, the usage
// text, the version, or nothing but a usage error.
arguments_ask read_arguments(int argc, char** argv, check_options* options);

// The answers to --help and --version, which names the NSPR in use and the
// build the program was made for.
std::string usage_text();
std::string version_text(const run_record& run);

#endif
