// One JSON document for scripts and dashboards, described by
// doc/report.schema.json. Its format_version changes with any change that a
// reader of an earlier one would misread.

#include <nlohmann/json.hpp>

#include "program.h"
#include "report_writers.h"
#include "standard_output.h"

namespace {

// Its fields in the order the schema gives them.
using json = nlohmann::ordered_json;

const int format_version = 1;

json text_or_null(const std::string& text) { return text.empty() ? json() : json(text); }

// A failed check's row of NSPR's known failures; null where it is new.
json known_json(const check_record& check) {
  const known_failure* known = known_failure_of(check);
  if (!known)
    return json();
  return json{{"cause", known->cause}, {"why", known->why}, {"patches", known->patches}};
}

// What a check got and should have got belongs to a failed one alone.
json check_json(const check_record& check) {
  // Indexed by check.result, so the order must follow that enumeration's values; a check not
  // judged reads not_run.
  const char* results[] = {"passed", "failed", "not_run"};
  const bool failed = check.result == check_failed;
  // Both start as null and stay so unless the check failed. With findings, only the first is
  // given; without, the failure text stands as got and expected stays null.
  json got, expected;
  if (failed && !check.findings.empty()) {
    got = check.findings.front().got;
    expected = check.findings.front().expected;
  } else if (failed) {
    got = text_or_null(check.failure);
  }
  return json{{"name", check.name},
              {"offset", check.offset},
              {"result", results[check.result]},
              {"got", got},
              {"expected", expected},
              {"position", check.position_known ? json(check.position) : json()},
              {"nspr_error", text_or_null(check.nspr_error)},
              {"system_error", text_or_null(check.system_error)},
              {"reason", check.result == check_not_judged ? text_or_null(cause_line(check.why)) : json()},
              {"known", known_json(check)}};
}

json number_or_null(long number) { return number > 0 ? json(number) : json(); }

json platform_json(const platform_facts& p) {
  // Null as a whole without a Wine version; with one, only the host can still be null.
  const json wine = p.wine_version.empty()
                        ? json()
                        : json{{"version", p.wine_version}, {"host", text_or_null(p.wine_host)}};
  // The library turns a braced list into an object when each element is a pair that begins with a
  // string, so every entry here must keep that shape.
  return json{{"build", p.build},
              {"c_library",
               {{"name", text_or_null(p.c_library)},
                {"version", text_or_null(p.c_library_version)}}},
              {"kernel",
               {{"system", text_or_null(p.kernel_system)},
                {"release", text_or_null(p.kernel_release)},
                {"machine", text_or_null(p.kernel_machine)}}},
              {"wine", wine},
              {"pointer_bits", p.pointer_bits},
              {"offset_bits", p.offset_bits},
              {"page_size", number_or_null(p.page_size)},
              {"map_alignment", number_or_null(p.map_alignment)}};
}

json preparation_json(const run_record& run) {
  if (run.prepared.outcome == file_not_prepared)
    return json();
  // Indexed by prepared.how, in the order of its values. The return above keeps a run whose file
  // was not prepared from reaching it.
  const char* kinds[] = {"found_complete", "completed", "written", "scratch"};
  return json{{"how", kinds[run.prepared.how]},
              {"bytes_written", run.prepared.written},
              {"seconds", run.prepared.seconds}};
}

// Nothing is written before the end, since the document is one object that holds the whole run; a
// run that stops before finish_report() leaves no JSON on standard output.
void json_begin(const run_record&) {}

// Nothing to do here: report_check() has already added the check to run.checks, where json_end()
// finds it.
void json_check(const run_record&, const check_record&) {}

void json_end(const run_record& run, const run_outcome& outcome) {
  // Made an array at once, so that a run without checks gives [] and not null.
  json checks = json::array();
  for (const check_record& check : run.checks)
    checks.push_back(check_json(check));
  // Decides for the file system as well, so that it is null exactly when the directory is.
  const bool dir_known = !run.directory.empty();
  const json document = {
      {"format_version", format_version},
      {"program", {{"name", program_name}, {"version", PROGRAM_VERSION}}},
      {"nspr", {{"version", run.nspr_version}, {"library", text_or_null(run.nspr_library)}}},
      {"platform", platform_json(run.platform)},
      {"directory", dir_known ? json(run.directory) : json()},
      {"file_system", dir_known ? json(run.file_system) : json()},
      {"file", text_or_null(run.file)},
      {"preparation", preparation_json(run)},
      {"checks", checks},
      {"delete", text_or_null(run.notice_path)},
      {"not_judged", text_or_null(run.not_judged)},
      {"status", outcome.status},
      {"verdict", outcome.verdict}};
  // Paths are bytes, not always UTF-8: what is not is replaced, not thrown.
  put_out(document.dump(2, ' ', false, json::error_handler_t::replace) + "\n");
  // The error is dropped here because watch_output() in report.cpp flushes again after this
  // returns and records a loss in the run.
  int unused = 0;
  flush_out(&unused);
}

}  // namespace

const report_writer json_writer = {json_begin, json_check, json_end};
