#include "matrix.h"

#include <algorithm>
#include <list>
#include <map>
#include <unordered_map>

#include "line_text.h"

using nlohmann::json;

const char* const fact_keys[fact_count] = {"build", "c_library", "kernel",
                                           "file_system", "nspr", "library"};
const char* const fact_headings[fact_count] = {"build", "C library", "kernel",
                                               "file system", "NSPR", "library"};

namespace {

// The member key of an object, or null: a report the schema took has what
// the matrix reads, but nothing here may rely on that.
const json& field(const json& value, const char* key) {
  static const json none;
  if (!value.is_object())
    return none;
  const auto found = value.find(key);
  return found == value.end() ? none : *found;
}

const json& items_of(const json& value) {
  static const json none = json::array();
  return value.is_array() ? value : none;
}

std::string raw_text(const json& value) {
  return value.is_string() ? value.get<std::string>() : "";
}

// A field as every form shows it: on one line, no control character raw.
std::string text(const json& value) { return one_line(raw_text(value)); }

std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& part : parts)
    if (!part.empty())
      out += (out.empty() ? "" : " ") + part;
  return out;
}

std::string kernel_fact(const json& platform) {
  const json& kernel = field(platform, "kernel");
  std::string fact = joined({text(field(kernel, "system")), text(field(kernel, "release")),
                             text(field(kernel, "machine"))});
  const json& wine = field(platform, "wine");
  if (wine.is_object())
    fact += " (Wine " + joined({text(field(wine, "version")), "on", text(field(wine, "host"))}) +
            ")";
  return fact;
}

std::vector<std::string> facts_of(const json& report) {
  const json& platform = field(report, "platform");
  const json& c_library = field(platform, "c_library");
  const json& nspr = field(report, "nspr");
  std::vector<std::string> facts(fact_count);
  facts[fact_build] = text(field(platform, "build"));
  facts[fact_c_library] = joined({text(field(c_library, "name")), text(field(c_library, "version"))});
  facts[fact_kernel] = kernel_fact(platform);
  facts[fact_file_system] = text(field(report, "file_system"));
  facts[fact_nspr] = text(field(nspr, "version"));
  facts[fact_library] = text(field(nspr, "library"));
  return facts;
}

// text with every from replaced by to, in one pass.
std::string replaced(const std::string& text, const std::string& from, const std::string& to) {
  if (from.empty())
    return text;
  std::string out;
  std::size_t at = 0;
  for (std::size_t found; (found = text.find(from, at)) != std::string::npos;
       at = found + from.size())
    out.append(text, at, found - at).append(to);
  return out.append(text, at, std::string::npos);
}

// A run's own paths say nothing of the platform and differ from run to run:
// they read FILE and DIRECTORY, so that the same check of two runs is one
// column and the same outcome one cell. Shown on one line.
std::string without_paths(const std::string& text, const json& report) {
  std::string line = replaced(text, raw_text(field(report, "file")), "FILE");
  const std::string dir = raw_text(field(report, "directory"));
  if (!dir.empty())
    line = replaced(line, dir.substr(0, dir.size() - 1), "DIRECTORY");
  return one_line(line);
}

matrix_cell cell_of(const json& check, const json& report) {
  const std::string result = raw_text(field(check, "result"));
  matrix_cell cell;
  if (result == "passed") {
    cell.kind = cell_ok;
  } else if (result == "failed") {
    cell.kind = cell_failed;
    // A probe names what it got and should have; a call says what it got.
    cell.detail = raw_text(field(check, "got"));
    if (field(check, "expected").is_string())
      cell.detail = "got " + cell.detail + ", should be " + raw_text(field(check, "expected"));
  } else {
    cell.kind = cell_not_judged;
    cell.detail = raw_text(field(check, "reason"));
  }
  cell.detail = without_paths(cell.detail, report);
  return cell;
}

std::string check_name(const json& check, const json& report) {
  return without_paths(raw_text(field(check, "name")), report);
}

// The checks in the order the program ran them: a check one report has and
// another not goes after the one it followed.
std::vector<std::string> columns_of(const std::vector<read_report>& reports) {
  std::list<std::string> order;
  std::unordered_map<std::string, std::list<std::string>::iterator> placed;
  for (const read_report& r : reports) {
    auto next = order.begin();
    for (const json& check : items_of(field(r.document, "checks"))) {
      const std::string name = check_name(check, r.document);
      const auto found = placed.find(name);
      if (found != placed.end()) {
        next = std::next(found->second);
        continue;
      }
      placed.emplace(name, order.insert(next, name));
    }
  }
  return std::vector<std::string>(order.begin(), order.end());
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
  m.checks = columns_of(reports);
  std::unordered_map<std::string, std::size_t> column;
  for (std::size_t c = 0; c < m.checks.size(); ++c)
    column.emplace(m.checks[c], c);
  // The rows of each platform, and the row of each platform's outcome.
  std::map<std::vector<std::string>, std::vector<std::size_t>> rows_of_platform;
  std::map<std::pair<std::vector<std::string>, std::vector<std::pair<int, std::string>>>,
           std::size_t>
      row_of_outcome;
  for (const read_report& r : reports) {
    matrix_row row;
    row.facts = facts_of(r.document);
    row.reports = {r.name};
    row.cells.resize(m.checks.size());
    for (const json& check : items_of(field(r.document, "checks")))
      row.cells[column.at(check_name(check, r.document))] = cell_of(check, r.document);
    std::vector<std::pair<int, std::string>> outcome;
    for (const matrix_cell& cell : row.cells)
      outcome.push_back({cell.kind, cell.detail});
    const auto same = row_of_outcome.find({row.facts, outcome});
    if (same != row_of_outcome.end()) {
      m.rows[same->second].reports.push_back(r.name);
      continue;
    }
    std::vector<std::size_t>& same_platform = rows_of_platform[row.facts];
    row_of_outcome.emplace(std::make_pair(row.facts, std::move(outcome)), m.rows.size());
    same_platform.push_back(m.rows.size());
    m.rows.push_back(std::move(row));
    if (same_platform.size() > 1)
      for (const std::size_t i : same_platform)
        m.rows[i].differs = true;
  }
  return m;
}
