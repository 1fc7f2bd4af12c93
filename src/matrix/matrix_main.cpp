// nspr-largefile-matrix: many JSON reports of nspr-largefile-check read side
// by side, as text, Markdown or one HTML page.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console.h"
#include "line_text.h"
#include "option_value.h"
#include "matrix.h"
#include "matrix_reports.h"
#include "matrix_writers.h"

namespace {

const char matrix_name[] = "nspr-largefile-matrix";

// Two names share the value 1, so the exit status alone does not tell lost output from a new FAIL.
// Inside the program, status_written also serves read_arguments as the sign that nothing went
// wrong.
enum matrix_status {
  status_written = 0,
  status_output_lost = 1,
  status_new_failure = 1,  // with --fail-on-new
  status_refused = 2
};

const char usage_text[] =
    "Usage: nspr-largefile-matrix [--format=FORMAT] [--platform=FACTS] [--full]\n"
    "                             [--fail-on-new] [--] REPORT...\n"
    "       nspr-largefile-matrix --help | --version\n"
    "\n"
    "Reads JSON reports of nspr-largefile-check (nspr-largefile-check\n"
    "--format=json) and writes one matrix of them on standard output: a row\n"
    "for each outcome class (the platforms whose checks all ended alike, with\n"
    "their facts), a column for each check that is not ok in some class, in\n"
    "the order the program runs them, each cell ok, FAIL with what was got,\n"
    "or not judged with why. Each FAIL is marked with the known failure of\n"
    "NSPR it is, or as new: one no known failure explains, worth a report.\n"
    "Runs of one platform that disagree are marked. Each run's own paths read\n"
    "FILE and DIRECTORY.\n"
    "\n"
    "Arguments:\n"
    "  REPORT         a report, or a directory of them: each .json file in it\n"
    "\n"
    "Options:\n"
    "      --format=FORMAT, --format FORMAT\n"
    "                 text (the default: fits the terminal, or COLUMNS),\n"
    "                 markdown (one table) or html (one page that needs\n"
    "                 nothing else)\n"
    "      --platform=FACTS, --platform FACTS\n"
    "                 the facts of each platform shown, comma-separated, from\n"
    "                 build, c_library, kernel, file_system, nspr and library\n"
    "                 (default: all of them); the rows are the platforms all\n"
    "                 the same\n"
    "      --full     a row for each platform and a column for each check\n"
    "      --fail-on-new\n"
    "                 end with status 1 where a report holds a new FAIL, after\n"
    "                 the matrix and a line on standard error for each\n"
    "  -h, --help     show this text and exit\n"
    "      --version  show the program's version and exit\n"
    "  --             end of the options\n"
    "\n"
    "Exit status:\n"
    "  0    the matrix was written\n"
    "  1    it could not be written to standard output; or, with\n"
    "       --fail-on-new, a report holds a new FAIL\n"
    "  2    a usage error, or a REPORT that is no report of nspr-largefile-check,\n"
    "       of a format_version this program does not know, or that the\n"
    "       report's schema refuses: a line on standard error names it and why,\n"
    "       and nothing is written\n";

// take_format turns an index in its list of names into one of these, so both must keep the same
// order.
enum matrix_format { format_text, format_markdown, format_html };

// What the command line asks for. The defaults stand here except for facts, which read_arguments
// fills.
struct matrix_options {
  matrix_format format = format_text;
  bool full = false;
  bool fail_on_new = false;
  // In the order the output shows them, which is the order given with --platform; a fact named
  // twice is shown twice.
  std::vector<platform_fact> facts;
  std::vector<std::string> reports;
};

// False for an unknown name, with the format left as it was. Names must match in full and in case.
bool take_format(const char* name, matrix_options* options) {
  const char* names[] = {"text", "markdown", "html"};
  for (int i = 0; i < 3; ++i)
    if (std::strcmp(name, names[i]) == 0) {
      options->format = static_cast<matrix_format>(i);
      return true;
    }
  return false;
}

// Replaces the facts held so far, so --platform overrides the default of all facts and a later
// --platform overrides an earlier one. On false the list may be half filled, which does no harm as
// the caller then ends the program.
bool take_facts(const std::string& list, matrix_options* options) {
  options->facts.clear();
  // For "build,nspr" the keys are taken at 0 to 5 and 6 to 10, then at becomes 11 and the loop
  // ends. Going on while at equals the size means that an empty list or a trailing comma gives an
  // empty key to look up, rather than passing unnoticed.
  for (std::size_t at = 0; at <= list.size();) {
    // Without a further comma find gives npos, which the minimum turns into the end of the list.
    const std::size_t end = std::min(list.find(',', at), list.size());
    const std::string key = list.substr(at, end - at);
    int found = -1;
    for (int f = 0; f < fact_count; ++f)
      if (key == fact_keys[f])
        found = f;
    if (found < 0)
      return false;
    options->facts.push_back(static_cast<platform_fact>(found));
    at = end + 1;
  }
  return true;
}

// Every line on standard error is one line, whatever a report or a path
// holds.
void say(const std::string& line) {
  std::fprintf(stderr, "%s: %s\n", matrix_name, one_line(line).c_str());
}

// Returns the status, so that a caller can report the error and leave in one statement.
int usage_error(const std::string& what) {
  say(what);
  std::fprintf(stderr, "Try '%s --help' for more.\n", matrix_name);
  return status_refused;
}

// The flush is part of the test because standard output is buffered: a full disk may show only
// when the buffer is written out, after fwrite has reported success.
bool written(const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
         std::fflush(stdout) == 0;
}

// The width of the text form: COLUMNS where it names one, else the
// terminal's, else 80.
unsigned text_width() {
  const char* columns = std::getenv("COLUMNS");
  // strtol gives 0 for text that does not start with a number, so unset, empty and unreadable
  // values all fall through to the terminal, as do negative ones and those from 10000 up. A small
  // value such as 20 is returned as it is; matrix_text raises it to its own minimum.
  const long given = columns ? std::strtol(columns, nullptr, 10) : 0;
  if (given > 0 && given < 10000)
    return static_cast<unsigned>(given);
  const unsigned terminal = terminal_width(standard_output);
  return terminal > 0 ? terminal : 80;
}

// 0 when the arguments are read into *options; else the status to end with.
int read_arguments(int argc, char** argv, matrix_options* options, bool* done) {
  // All facts are set before the arguments are read, so they stand unless --platform replaces
  // them.
  for (int f = 0; f < fact_count; ++f)
    options->facts.push_back(static_cast<platform_fact>(f));
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // A lone "-" is no option and is taken as a REPORT, and so is everything after "--".
    const bool option = !options_end && arg[0] == '-' && arg[1] != '\0';
    bool missing = false;
    // The second lookup runs only where the first found neither a value nor a missing one, so it
    // cannot overwrite what the first put in missing. arg was taken before either call, so a
    // message still names the option if i has moved on.
    const char* format = option ? option_value("--format", argc, argv, &i, &missing) : nullptr;
    const char* facts =
        option && !format && !missing ? option_value("--platform", argc, argv, &i, &missing)
                                      : nullptr;
    if (!option) {
      options->reports.push_back(arg);
    } else if (std::strcmp(arg, "--") == 0) {
      options_end = true;
    } else if (std::strcmp(arg, "--full") == 0) {
      options->full = true;
    } else if (std::strcmp(arg, "--fail-on-new") == 0) {
      options->fail_on_new = true;
    } else if (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0) {
      *done = true;
      // Ends at once: later arguments are not looked at, though an error before this one has
      // already been reported. done is needed because the status may be 0, which otherwise tells
      // main to go on.
      return written(usage_text) ? status_written : status_output_lost;
    } else if (std::strcmp(arg, "--version") == 0) {
      *done = true;
      return written(std::string(matrix_name) + " " + PROGRAM_VERSION + "\n")
                 ? status_written
                 : status_output_lost;
    } else if (missing) {
      return usage_error(std::string("option '") + arg + "' needs a value");
    } else if (format) {
      if (!take_format(format, options))
        return usage_error(std::string("unknown format '") + format +
                           "': give text, markdown or html");
    } else if (facts) {
      if (!take_facts(facts, options))
        return usage_error(std::string("unknown facts in '") + facts +
                           "': give some of build, c_library, kernel, file_system, nspr, "
                           "library");
    } else {
      return usage_error(std::string("unknown option '") + arg + "'");
    }
  }
  // Can only be checked after the loop, since reports may stand before, between or after the
  // options.
  if (options->reports.empty())
    return usage_error("no REPORT given");
  return status_written;
}

// A line on standard error for each new FAIL of each class, naming its reports;
// how many there are.
std::size_t say_new_failures(const matrix& m) {
  for (const matrix_row& row : m.rows)
    for (std::size_t c = 0; c < m.checks.size(); ++c)
      if (row.cells[c].kind == cell_failed && !row.cells[c].known)
        say(reports_named(row) + ": a FAIL no known failure explains: " + m.checks[c] + ": " +
            row.cells[c].detail);
  return new_failures(m);
}

}  // namespace

int main(int argc, char** argv) {
  matrix_options options;
  bool done = false;
  const int status = read_arguments(argc, argv, &options, &done);
  // done ends the program after --help or --version, whatever the status; without it, any status
  // but 0 is a refusal.
  if (done || status != status_written)
    return status;
  std::vector<read_report> reports;
  std::string error;
  // All reports are read and accepted before anything is written, so a refusal leaves standard
  // output empty.
  if (!read_reports(options.reports, &reports, &error)) {
    say(error);
    return status_refused;
  }
  // Kept apart from m, because the check for new FAILs below starts from all platforms again.
  const matrix platforms = make_matrix(reports);
  const matrix m = options.full ? platforms : checks_not_ok(outcome_classes(platforms));
  const std::string out =
      options.format == format_text       ? matrix_text(m, options.facts, text_width())
      : options.format == format_markdown ? matrix_markdown(m, options.facts)
                                          : matrix_html(m, options.facts);
  if (!written(out)) {
    say(std::string("could not write to standard output: ") + std::strerror(errno));
    return status_output_lost;
  }
  // Outcome classes are used here even with --full, so platforms whose checks ended alike give one
  // line naming all their reports, not a line each. Without --fail-on-new the left side is false
  // and no line is written.
  if (options.fail_on_new && say_new_failures(outcome_classes(platforms)) > 0)
    return status_new_failure;
  return status_written;
}
