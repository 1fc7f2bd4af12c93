#ifndef NSPR_LARGEFILE_CHECK_REPORT_WRITERS_H
#define NSPR_LARGEFILE_CHECK_REPORT_WRITERS_H

#include <string>

#include "run_record.h"
#include "verdict.h"

// A form of the report: what it writes on standard output as the run begins,
// as each check ends, and at the end, from the run's record. Adding a form is
// a writer of its own and a row of the table.
struct report_writer {
  void (*begin)(const run_record& run);
  void (*check)(const run_record& run, const check_record& check);
  void (*end)(const run_record& run, const run_outcome& outcome);
};

extern const report_writer text_writer;  // report_text.cpp
extern const report_writer tap_writer;   // report_tap.cpp
extern const report_writer json_writer;  // report_json.cpp

#endif
