/*
 * Turns the argument vector into one request and its options, and builds the texts that answer
 * --help and --version. read_arguments goes from left to right and stops at the first argument it
 * cannot accept, leaving the reason in usage_error. Requests for help or the version are only
 * noted on the way and decided after the last argument, so a mistake later on the line still wins
 * over them. The small helpers above it match whole words and report whether they knew the word.
 */
#include "command_line.h"

#include <cstring>
#include <string>
#include <utility>

#include "option_value.h"
#include "program.h"

namespace {

const char usage[] =
    "Usage: nspr-largefile-check [--all] [--quick] [--format=FORMAT] [--]\n"
    "                            [DIRECTORY]\n"
    "       nspr-largefile-check --help | --version\n"
    "\n"
    "Checks that NSPR reads large files right on this platform: that a seek\n"
    "to a 64-bit offset and one-byte reads deliver the right bytes just past\n"
    "64 KiB and just past 4 GiB.\n"
    "\n"
    "The first run writes a 5 GiB test file, testlargefile.txt, into\n"
    "DIRECTORY, or else into the temporary directory, which needs 5 GiB free;\n"
    "later runs reuse the file. Every run prints a report for each wrong byte\n"
    "and asks you to delete the file when you are done (--quick leaves none).\n"
    "While the file is written and standard error is a terminal, a progress\n"
    "line shows there. A run that falls short says why on standard error,\n"
    "and on a terminal a run ends there with its verdict.\n"
    "\n"
    "Arguments:\n"
    "  DIRECTORY      where to put the test file, such as a USB stick's\n"
    "\n"
    "Options:\n"
    "      --all      after the probes, check NSPR's other large-file calls\n"
    "                 too (memory maps, sizes, seeks from elsewhere, writes,\n"
    "                 the 32-bit calls), on a scratch file removed again\n"
    "      --quick    run the probes on a sparse scratch file instead of the\n"
    "                 test file: nothing is left, and no 5 GiB are written, so\n"
    "                 it does not show that the file system holds 5 GiB\n"
    "      --format=FORMAT, --format FORMAT\n"
    "                 how standard output shows the results: text (the\n"
    "                 default), tap (TAP version 13, for test harnesses) or\n"
    "                 json (one document, for scripts)\n"
    "  -h, --help     show this text and exit\n"
    "      --version  show the program's version, NSPR's, the NSPR library\n"
    "                 in use and the build the program was made for, and\n"
    "                 exit\n"
    "  --             end of the options: a DIRECTORY may start with '-'\n"
    "\n"
    "Environment:\n"
    "  TMPDIR         without DIRECTORY, the temporary directory (default\n"
    "                 /tmp); on Windows, the directory that TMP or TEMP\n"
    "                 names\n"
    "\n"
    "Exit status:\n"
    "  0    every seek, read and byte check passed, and every call of --all\n"
    "  1    large-file reading failed: a report or FAIL line on standard\n"
    "       output, or a line on standard error when NSPR cannot open the\n"
    "       file at all; whatever else happened\n"
    "  2    a usage error\n"
    "  255  (-1) the check could not be made, or the test file itself is\n"
    "       at fault: a line on standard error says why\n";

bool is_help(const char* arg) {
  return std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0;
}

bool is_version(const char* arg) { return std::strcmp(arg, "--version") == 0; }

// Sets the run option that arg names; false when it names none.
bool take_run_option(const char* arg, check_options* options) {
  // The table points into *options, so a match sets the caller's field directly; giving an option
  // twice changes nothing.
  const std::pair<const char*, bool*> names[] = {{"--all", &options->all},
                                                 {"--quick", &options->quick}};
  for (const auto& name : names)
    if (std::strcmp(arg, name.first) == 0)
      return *name.second = true;
  return false;
}

// The format that name names; false when it names none.
bool take_format(const char* name, report_format* format) {
  // The comparison is exact, so "JSON" is unknown; *format is then left as it was.
  const std::pair<const char*, report_format> names[] = {
      {"text", format_text}, {"tap", format_tap}, {"json", format_json}};
  for (const auto& known : names)
    if (std::strcmp(name, known.first) == 0) {
      *format = known.second;
      return true;
    }
  return false;
}

}  // namespace

arguments_ask read_arguments(int argc, char** argv, check_options* options) {
  *options = check_options{nullptr, false, false, format_text, ""};
  // An alias for the field: it stays null until a directory is taken, which is how a second one is
  // noticed. The pointer refers to argv's own text, not to a copy.
  const char** directory = &options->directory;
  bool help = false, answer = false, options_ended = false, format_given = false;
  // Options set before the mistake keep their values, so after asked_nothing only usage_error is
  // meaningful.
  const auto refuse = [options](const std::string& what) {
    options->usage_error = what;
    return asked_nothing;
  };
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // A lone "-" counts as a directory, and so does everything after "--". For an empty argument
    // the test stops at arg[0], before reading past the terminator.
    const bool option = !options_ended && arg[0] == '-' && arg[1] != '\0';
    bool missing = false;
    // The index goes by address because the value may be the next argument, as in "--format tap".
    // arg was fetched before, so it still names the option.
    const char* format = option ? option_value("--format", argc, argv, &i, &missing) : nullptr;
    // This must come before the catch-all for unknown options, which would refuse "--". With
    // "--quick -- -x" the run is quick and the directory is "-x"; a second "--" would itself be
    // the directory.
    if (option && std::strcmp(arg, "--") == 0) {
      options_ended = true;
    } else if (option && take_run_option(arg, options)) {
      continue;
    } else if (missing) {
      return refuse("option '--format' needs a FORMAT (text, tap or json)");
    } else if (format) {
      if (!take_format(format, &options->format))
        return refuse("unknown format '" + std::string(format) + "' (text, tap or json)");
      // Needed beside the format itself: "--format=text" leaves the default value in place, yet
      // must still be refused together with --help.
      format_given = true;
    } else if (option && (is_help(arg) || is_version(arg))) {
      // Help wins over the version in either order: "--help --version" and "--version --help" both
      // end in asked_help.
      help = help || is_help(arg);
      answer = true;
    } else if (option || arg[0] == '\0') {
      // An empty argument ends here too, such as a quoted shell variable that is unset, so it is
      // reported rather than taken for a directory or for none given.
      return refuse("unknown argument '" + std::string(arg) + "'");
    } else if (*directory) {
      return refuse("one directory at most, not both '" + std::string(*directory) + "' and '" +
                    arg + "'");
    } else {
      *directory = arg;
    }
  }
  if (!answer)
    return asked_run;
  // Checked only after the loop, so the order does not matter: "--help --all" and "--all --help"
  // are both refused. When a directory and an option are both present, the message names the
  // directory.
  if (*directory || options->all || options->quick || format_given)
    return refuse(*directory ? "--help and --version take no directory"
                             : "--help and --version take no other option");
  return help ? asked_help : asked_version;
}

std::string usage_text() { return usage; }

// The answer takes two lines. Without a library name its comma goes too, so the brackets hold just
// NSPR's version.
std::string version_text(const run_record& run) {
  return std::string(program_name) + " " + PROGRAM_VERSION + " (NSPR " + run.nspr_version +
         (run.nspr_library.empty() ? "" : ", " + run.nspr_library) + ")\nbuilt for " +
         run.platform.build + "\n";
}
