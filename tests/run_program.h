#ifndef NSPR_LARGEFILE_CHECK_TESTS_RUN_PROGRAM_H
#define NSPR_LARGEFILE_CHECK_TESTS_RUN_PROGRAM_H

#include <string>

struct program_result {
  int status;  // exit status as the shell sees it: -1 is 255
  std::string out;
  std::string err;
};

// Takes the program under test from --program=PATH, the fault preload
// library from --preload=PATH, and --runner=wine for a Windows program, once
// gtest has removed its own arguments.
void take_program_arguments(int argc, char** argv);

// Whether the program is a POSIX one: it honours TMPDIR, and faults can be
// preloaded under it.
bool posix_program();

// Under Wine the program's temporary directory is the Wine prefix's own:
// returns true with its host path in *host_dir and the path the program
// prints in *shown_dir (ending in a separator). Otherwise returns false, and
// each test names a directory of its own in TMPDIR.
bool fixed_temp_dir(std::string* host_dir, std::string* shown_dir);

// Text as the program writes it to its console: a Windows program ends its
// lines in CR LF.
std::string console_text(const std::string& text);

// Runs the program under test; a POSIX program gets TMPDIR set to tmpdir.
// With a fault, the preload library is put under it and told which fault to
// inject.
program_result run_program(const std::string& tmpdir,
                           const char* fault = nullptr);

// The program's exit status for "could not run the check".
const int status_not_run = 255;

#endif
