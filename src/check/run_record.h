#ifndef NSPR_LARGEFILE_CHECK_RUN_RECORD_H
#define NSPR_LARGEFILE_CHECK_RUN_RECORD_H

#include <cstdint>
#include <string>
#include <vector>

#include "known_failures.h"
#include "native_file.h"
#include "platform.h"

// What a run found, as one record: every check, probe or call, with its own
// outcome, and the facts of the run as a whole. The exit status
// (exit_status.h), the verdict (verdict.h) and each form of the report
// (report_writers.h) are read from it and from nothing else: what the run
// ran with (NSPR, the platform) is in it too.

enum report_format { format_text, format_tap, format_json };

enum check_result {
  check_passed,
  check_failed,      // on NSPR, or at a limit on file size
  check_not_judged,  // the reason says why: the file's fault, the disk's, a
                     // system limit, or the check could not be run
};

// One of a probe's three-line reports: "Error, <what> offset 0x<offset>",
// "Got <got>", "Should be <expected>".
struct finding {
  const char* what;
  std::int64_t offset;
  std::string got, expected;
};

// Why something judged nothing, as one record: what failed or fell short,
// standing on its own, and the system's words for it. Checks that one cause
// left unjudged share it, and the report says it once.
struct cause_record {
  std::string what;
  std::string system;  // "" where the system said nothing
};

inline bool operator==(const cause_record& a, const cause_record& b) {
  return a.what == b.what && a.system == b.system;
}

// "what: system", or what alone.
std::string cause_line(const cause_record& cause);

// The cause of a check left unjudged because one of the program's own calls
// on the file at path failed just now: the call named, with the system's
// words.
cause_record own_call_failed(const char* call, const std::string& path);

enum check_kind {
  probe_check,  // its findings are the reports of the text form
  call_check,   // a line of its own in the text form: "ok ..." or "FAIL ..."
  open_check,   // the file could not be had: said on standard error
};

struct check_record {
  check_kind kind = probe_check;
  std::string name;  // the call and what it concerns: "PR_Seek64 to 0x1000F"
  std::int64_t offset = 0;  // or size
  check_result result = check_not_judged;
  std::vector<finding> findings;  // a probe's reports
  std::string failure;            // a call's: what happened
  cause_record why;               // why it was not judged
  bool why_said = false;          // another line says it already
  std::string heading;            // a line the report shows before the check
  bool position_known = false;    // the file's own position after the check
  std::int64_t position = 0;
  std::string nspr_error, system_error;  // "" where there is none
};

// How the file the probes read came to be: what preparing it found, wrote
// or completed, as one record that the run keeps as it is.
enum preparation_kind { found_complete, completed, written, scratch };

enum preparation_outcome {
  file_ready,         // long enough, as it was found or as it was written
  file_not_prepared,  // refused, or it could not be written at all: see why
  writing_limited,    // the writing stopped at a limit on file size (EFBIG)
  writing_stopped,    // the writing stopped short for another reason
};

struct preparation {
  preparation_outcome outcome = file_not_prepared;
  // With file_not_prepared, the line that says why, after "Error, "; with
  // a writing that stopped, its line, said already.
  std::string why;
  // The file that was judged by its name or written through, and its length
  // when the preparation ended.
  file_id id = {0, 0};
  std::uint64_t length = 0;
  // What this run wrote, and how long that took.
  std::uint64_t written = 0;
  double seconds = 0;
  preparation_kind how = found_complete;
};

struct run_record {
  std::string nspr_version;  // PR_GetVersion()
  std::string nspr_library;  // its file as the loader found it, "" if unknown
  platform_facts platform;
  std::string directory, file_system, file;
  preparation prepared;  // of the file at `file`
  std::vector<check_record> checks;
  // The causes of the checks that judged nothing, each once, in the order
  // they first showed, with how many checks each left unjudged.
  struct cause_count {
    cause_record cause;
    int checks;
  };
  std::vector<cause_count> causes;
  std::string notice_path;  // the file the user is asked to delete
  std::string not_judged;   // the first reason something went unjudged
  bool output_lost = false;
  int output_error = 0;     // the system's code for the loss, 0 if none
};

// How many checks ended so.
int checks_with(const run_record& run, check_result result);

// The row of NSPR's known failures that explains a failed check, by its
// name and what it got; null for a failure no row explains (a new one), and
// for a check that did not fail.
const known_failure* known_failure_of(const check_record& check);

#endif
