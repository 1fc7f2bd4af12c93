/*
 * Answers the command line with the usage text, the version line or a usage error, and returns the
 * exit status for it without starting a check. answer_arguments looks at the arguments in order
 * and prints an answer only after all of them proved known, so an unknown one is an error even
 * after --help. Answers go to standard output, the error to standard error.
 */
#include "command_line.h"

#include <cstring>
#include <iostream>
#include <prinit.h>

#include "exit_status.h"

namespace {

const char program_name[] = "nspr-largefile-check";

// Plain text, tied to nothing: a change to the options matched below or to the numbers in
// exit_status.h has to be repeated here by hand.
const char usage_text[] =
    "Usage: nspr-largefile-check [--help | --version]\n"
    "\n"
    "Checks that NSPR reads large files right on this platform: that a seek\n"
    "to a 64-bit offset and one-byte reads deliver the right bytes just past\n"
    "64 KiB and just past 4 GiB.\n"
    "\n"
    "The first run writes a 5 GiB test file, testlargefile.txt, into the\n"
    "temporary directory, which needs 5 GiB free; later runs reuse the file.\n"
    "Every run prints a report for each wrong byte and asks you to delete the\n"
    "file when you are done. While the file is written and standard error is\n"
    "a terminal, a progress line shows there.\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this text and exit\n"
    "      --version  show the program's version and NSPR's, and exit\n"
    "\n"
    "Environment:\n"
    "  TMPDIR         the temporary directory (default /tmp); on Windows,\n"
    "                 the directory that TMP or TEMP names\n"
    "\n"
    "Exit status:\n"
    "  0    every seek, read and byte check passed\n"
    "  1    at least one check failed: its report is on standard output\n"
    "  2    a usage error\n"
    "  255  (-1) the check could not run\n";

// Matches whole arguments only, so "--help=x" or "-hh" counts as unknown.
bool is_help(const char* arg) {
  return std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0;
}

bool is_version(const char* arg) { return std::strcmp(arg, "--version") == 0; }

}  // namespace

int answer_arguments(int argc, char** argv) {
  bool help = false;
  for (int i = 1; i < argc; ++i) {
    if (!is_help(argv[i]) && !is_version(argv[i])) {
      std::cerr << program_name << ": unknown argument '" << argv[i]
                << "' (see " << program_name << " --help)" << std::endl;
      return status_usage_error;
    }
    // Once set it stays set, so "--help --version" and "--version --help" both print the usage
    // text.
    help = help || is_help(argv[i]);
  }
  // Without help, what is left is --version, given once or more, or no argument at all: both print
  // the version line.
  if (help)
    std::cout << usage_text << std::flush;
  else
    std::cout << program_name << " " << PROGRAM_VERSION << " (NSPR "
              << PR_GetVersion() << ")" << std::endl;
  return status_passed;
}
