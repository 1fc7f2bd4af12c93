// One JSON document for scripts and dashboards, described by
// doc/report.schema.json. Its format_version changes with any change that a
// reader of an earlier one would misread.

#include <iostream>
#include <nlohmann/json.hpp>
#include <prinit.h>

#include "file_system.h"
#include "nspr_library.h"
#include "report_writers.h"

namespace {

// Its fields in the order the schema gives them.
using json = nlohmann::ordered_json;

const int format_version = 1;

json text_or_null(const std::string& text) { return text.empty() ? json() : json(text); }

json check_json(const check_record& check) {
  const char* results[] = {"passed", "failed", "not_run"};
  json got, expected;
  if (!check.findings.empty()) {
    got = check.findings.front().got;
    expected = check.findings.front().expected;
  } else if (!check.failure.empty()) {
    got = check.failure;
  }
  return json{{"name", check.name},
              {"offset", check.offset},
              {"result", results[check.result]},
              {"got", got},
              {"expected", expected},
              {"position", check.position_known ? json(check.position) : json()},
              {"nspr_error", text_or_null(check.nspr_error)},
              {"system_error", text_or_null(check.system_error)}};
}

json preparation_json(const run_report& report) {
  if (!report.prepared)
    return json();
  const char* kinds[] = {"found_complete", "completed", "written", "scratch"};
  return json{{"how", kinds[report.how]},
              {"bytes_written", report.bytes_written},
              {"seconds", report.seconds}};
}

}  // namespace

void json_document(const run_report& report, int status, const std::string& verdict) {
  json checks = json::array();
  for (const check_record& check : report.checks)
    checks.push_back(check_json(check));
  const bool dir_known = !report.directory.empty();
  const json document = {
      {"format_version", format_version},
      {"program", {{"name", "nspr-largefile-check"}, {"version", PROGRAM_VERSION}}},
      {"nspr", {{"version", PR_GetVersion()}, {"library", text_or_null(nspr_library_file())}}},
      {"directory", dir_known ? json(report.directory) : json()},
      {"file_system", dir_known ? json(file_system_type(report.directory)) : json()},
      {"file", text_or_null(report.file)},
      {"preparation", preparation_json(report)},
      {"checks", checks},
      {"delete", text_or_null(report.notice_path)},
      {"not_judged", text_or_null(report.not_judged)},
      {"status", status},
      {"verdict", verdict}};
  // Paths are bytes, not always UTF-8: what is not is replaced, not thrown.
  std::cout << document.dump(2, ' ', false, json::error_handler_t::replace) << std::endl;
}
