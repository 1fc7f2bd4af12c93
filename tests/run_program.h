#ifndef NSPR_LARGEFILE_CHECK_TESTS_RUN_PROGRAM_H
#define NSPR_LARGEFILE_CHECK_TESTS_RUN_PROGRAM_H

#include <string>

struct program_result {
  int status;  // exit status as the shell sees it: -1 is 255
  std::string out;
  std::string err;
};

// Takes the program under test from --program=PATH and the fault preload
// library from --preload=PATH, once gtest has removed its own arguments.
void take_program_arguments(int argc, char** argv);

// Runs the program under test with TMPDIR set to tmpdir. With a fault, the
// preload library is put under it and told which fault to inject.
program_result run_program(const std::string& tmpdir,
                           const char* fault = nullptr);

// The program's exit status for "could not run the check".
const int status_not_run = 255;

#endif
