#ifndef NSPR_LARGEFILE_CHECK_TESTS_VERDICT_TABLE_H
#define NSPR_LARGEFILE_CHECK_TESTS_VERDICT_TABLE_H

// What --all must say of each build's NSPR, as measured: one column per kind
// of NSPR (tests/check/verdicts.txt), and the builds held to each.

#include <string>
#include <vector>

// The column of verdicts this build is held to (--calls); -1 when there is
// no such column.
int nspr_group();

// What --all writes after the probes, for the column: the line naming what is
// judged, whose library and file system judged_line_matches() checks, as
// "Checking NSPR ...", then a line per call, a FAIL marked as the table of
// known failures has it.
std::string calls_output(int group);

// Each FAIL of every column: its call's line, what it says, the column.
struct measured_failure {
  std::string call, words, column;
};
std::vector<measured_failure> measured_failures();

// How many calls --all checks, and how many of them fail for the column.
int call_count();
int failed_calls(int group);

// Whether line is start, then "NSPR <version> (<library>) on <type>", where
// the type is the file system's: Wine's drive C is NTFS.
bool judged_line_matches(const std::string& line, const std::string& start,
                         const std::string& library);

// out with its "Checking NSPR ..." line put in the form calls_output() gives,
// once it has been found to name this NSPR.
std::string with_judged_line_checked(const std::string& out,
                                     const std::string& library);

#endif
