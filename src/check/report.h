#ifndef NSPR_LARGEFILE_CHECK_REPORT_H
#define NSPR_LARGEFILE_CHECK_REPORT_H

#include <string>

#include "run_record.h"

// The program's one voice. The run's record as it fills, shown on standard
// output in the form chosen (the program's own lines, TAP or JSON) by one
// writer of that form, and the reasons of what fell short said on standard
// error, each once, as "Error, <reason>"; and, before a run or outside its
// record, every other line the program writes. Only the writing's live line
// on a terminal is progress's own (progress.h).

// Before a run: the answer to --help or --version on standard output, a
// usage error, or why the program cannot start at all. Each returns the exit
// status.
int report_answer(const std::string& text);
int report_usage_error(const std::string& what);
int report_cannot_start(const std::string& why);

// The run's first words, where the form has them.
void begin_report(run_record* run, report_format format);

// A check that has ended: kept, its reason said, and shown.
void report_check(run_record* run, const check_record& check);

// Something that leaves the run, or a part of it, unjudged: said, and kept as
// the run's reason when it is the first.
void report_not_judged(run_record* run, const std::string& why);

// The same, for a reason that a line of its own has said already.
void note_not_judged(run_record* run, const std::string& why);

// A line on standard error that is no reason of the record's: an error
// that changes no verdict, after "Error, ", or a note said as it comes, on
// what was done (a scratch directory removed), how a writing that no
// terminal showed stopped, or that the run waits for another's lock.
void report_error(const std::string& line);
void report_note(const std::string& line);

// Ends the report with the run's status and verdict, says when standard
// output was lost, and on a terminal ends with the verdict's line. Returns
// the exit status.
int finish_report(run_record* run);

#endif
