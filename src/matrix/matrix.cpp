#include "matrix.h"

#include <algorithm>
#include <map>

using nlohmann::json;

const char* const fact_keys[fact_count] = {"build", "c_library", "kernel",
                                           "file_system", "nspr", "library"};
const char* const fact_headings[fact_count] = {"build", "C library", "kernel",
                                               "file system", "NSPR", "library"};

namespace {

std::string text(const json& value) { return value.is_string() ? value.get<std::string>() : ""; }

std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& part : parts)
    if (!part.empty())
      out += (out.empty() ? "" : " ") + part;
  return out;
}

std::string kernel_fact(const json& platform) {
  const json& kernel = platform["kernel"];
  std::string fact =
      joined({text(kernel["system"]), text(kernel["release"]), text(kernel["machine"])});
  if (platform["wine"].is_object())
    fact += " (Wine " + joined({text(platform["wine"]["version"]), "on",
                                text(platform["wine"]["host"])}) + ")";
  return fact;
}

std::vector<std::string> facts_of(const json& report) {
  const json& platform = report["platform"];
  std::vector<std::string> facts(fact_count);
  facts[fact_build] = text(platform["build"]);
  facts[fact_c_library] = joined({text(platform["c_library"]["name"]),
                                  text(platform["c_library"]["version"])});
  facts[fact_kernel] = kernel_fact(platform);
  facts[fact_file_system] = text(report["file_system"]);
  facts[fact_nspr] = text(report["nspr"]["version"]);
  facts[fact_library] = text(report["nspr"]["library"]);
  return facts;
}

void replace_all(std::string* text, const std::string& from, const std::string& to) {
  if (from.empty())
    return;
  for (std::size_t at = 0; (at = text->find(from, at)) != std::string::npos; at += to.size())
    text->replace(at, from.size(), to);
}

// A run's own paths say nothing of the platform and differ from run to run:
// they read FILE and DIRECTORY, so that the same check of two runs is one
// column and the same outcome one cell.
std::string without_paths(std::string line, const json& report) {
  replace_all(&line, text(report["file"]), "FILE");
  const std::string dir = text(report["directory"]);
  if (!dir.empty())
    replace_all(&line, dir.substr(0, dir.size() - 1), "DIRECTORY");
  return line;
}

matrix_cell cell_of(const json& check, const json& report) {
  const std::string result = check["result"];
  matrix_cell cell;
  if (result == "passed") {
    cell.kind = cell_ok;
  } else if (result == "failed") {
    cell.kind = cell_failed;
    // A probe names what it got and should have; a call says what it got.
    cell.detail = text(check["got"]);
    if (check["expected"].is_string())
      cell.detail = "got " + cell.detail + ", should be " + text(check["expected"]);
  } else {
    cell.kind = cell_not_judged;
    cell.detail = text(check["reason"]);
  }
  cell.detail = without_paths(cell.detail, report);
  return cell;
}

// The checks in the order the program ran them: a check one report has and
// another not goes after the one it followed.
void add_columns(const json& report, std::vector<std::string>* checks) {
  std::size_t next = 0;
  for (const json& check : report["checks"]) {
    const std::string name = without_paths(check["name"], report);
    const auto at = std::find(checks->begin(), checks->end(), name);
    if (at != checks->end()) {
      next = static_cast<std::size_t>(at - checks->begin()) + 1;
      continue;
    }
    checks->insert(checks->begin() + static_cast<std::ptrdiff_t>(next), name);
    ++next;
  }
}

bool same_cells(const matrix_row& a, const matrix_row& b) {
  for (std::size_t i = 0; i < a.cells.size(); ++i)
    if (a.cells[i].kind != b.cells[i].kind || a.cells[i].detail != b.cells[i].detail)
      return false;
  return true;
}

}  // namespace

const char differs_mark[] = "(runs of this platform differ)";

std::string reports_named(const matrix_row& row) {
  std::string names;
  for (const std::string& name : row.reports)
    names += (names.empty() ? "" : ", ") + name;
  return names;
}

const char* cell_word(const matrix_cell& cell) {
  const char* words[] = {"", "ok", "FAIL", "not judged"};
  return words[cell.kind];
}

std::string cell_line(const matrix_cell& cell) {
  return cell.detail.empty() ? cell_word(cell) : std::string(cell_word(cell)) + ": " + cell.detail;
}

matrix make_matrix(const std::vector<read_report>& reports) {
  matrix m;
  for (const read_report& r : reports)
    add_columns(r.document, &m.checks);
  std::map<std::vector<std::string>, std::vector<std::size_t>> rows_of_platform;
  for (const read_report& r : reports) {
    matrix_row row;
    row.facts = facts_of(r.document);
    row.reports = {r.name};
    row.cells.resize(m.checks.size());
    for (const json& check : r.document["checks"]) {
      const auto at = std::find(m.checks.begin(), m.checks.end(),
                                without_paths(check["name"], r.document));
      row.cells[static_cast<std::size_t>(at - m.checks.begin())] = cell_of(check, r.document);
    }
    std::vector<std::size_t>& same_platform = rows_of_platform[row.facts];
    const auto same = std::find_if(same_platform.begin(), same_platform.end(),
                                   [&](std::size_t i) { return same_cells(m.rows[i], row); });
    if (same != same_platform.end()) {
      m.rows[*same].reports.push_back(r.name);
      continue;
    }
    same_platform.push_back(m.rows.size());
    m.rows.push_back(row);
    if (same_platform.size() > 1)
      for (const std::size_t i : same_platform)
        m.rows[i].differs = true;
  }
  return m;
}
