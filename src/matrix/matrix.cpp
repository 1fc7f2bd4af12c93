/*
 * Turns reports into a table with a row for each distinct pair of platform facts and outcomes, and
 * a column for each check name. The columns are fixed from all the reports before a row is built,
 * so every row has a cell for each column. Merging compares text, so names and details first have
 * the run's own paths replaced. The functions that reduce a finished matrix work on a copy and
 * leave their argument as it was.
 */
#include "matrix.h"

#include <algorithm>
#include <list>
#include <map>
#include <unordered_map>

#include "line_text.h"

using nlohmann::json;

// Keys and headings list the facts in the same order, so one index serves both; a change to one
// must be made in the other.
const char* const fact_keys[fact_count] = {"build", "c_library", "kernel",
                                           "file_system", "nspr", "library"};
const char* const fact_headings[fact_count] = {"build", "C library", "kernel",
                                               "file system", "NSPR", "library"};

namespace {

// The member key of an object, or null: a report the schema took has what
// the matrix reads, but nothing here may rely on that.
const json& field(const json& value, const char* key) {
  // Static, so that the reference stays good after the return. A null given back in again yields
  // null, so lookups can be nested without a test at each step.
  static const json none;
  if (!value.is_object())
    return none;
  const auto found = value.find(key);
  return found == value.end() ? none : *found;
}

// Lets a loop run over whatever was found: a value that is no array gives no rounds.
const json& items_of(const json& value) {
  static const json none = json::array();
  return value.is_array() ? value : none;
}

// Missing fields and other kinds of value read as "", which joined leaves out.
std::string raw_text(const json& value) {
  return value.is_string() ? value.get<std::string>() : "";
}

// A field as every form shows it: on one line, no control character raw.
std::string text(const json& value) { return one_line(raw_text(value)); }

// An empty part leaves no double space: "Linux", "" and "x86_64" give "Linux x86_64".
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
  // Only a report with a wine object gets the suffix: version "9.0" and host "Linux" add " (Wine
  // 9.0 on Linux)".
  if (wine.is_object())
    fact += " (Wine " + joined({text(field(wine, "version")), "on", text(field(wine, "host"))}) +
            ")";
  return fact;
}

// The result is also the platform's identity in make_matrix: reports share a platform only where
// every one of these texts is equal.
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
  // An empty from would be found at each position without moving on, and the loop below would not
  // end.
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
  // The file goes first: its path begins with the directory, and with that replaced it would no
  // longer be found.
  std::string line = replaced(text, raw_text(field(report, "file")), "FILE");
  const std::string dir = raw_text(field(report, "directory"));
  // The last character, the separator, is dropped, so "/tmp/" is sought as "/tmp" and "/tmp/x"
  // reads "DIRECTORY/x". For "/" nothing remains, which replaced leaves alone. one_line comes last
  // because the raw paths match only raw text.
  if (!dir.empty())
    line = replaced(line, dir.substr(0, dir.size() - 1), "DIRECTORY");
  return one_line(line);
}

// The key of a column. Both columns_of and make_matrix must go through it, or the lookup of a
// cell's column would miss.
std::string check_name(const json& check, const json& report) {
  return without_paths(raw_text(field(check, "name")), report);
}

matrix_cell cell_of(const json& check, const json& report) {
  const std::string result = raw_text(field(check, "result"));
  matrix_cell cell;
  if (result == "passed") {
    cell.kind = cell_ok;
  } else if (result == "failed") {
    cell.kind = cell_failed;
    // A probe names what it got and should have; a call says what it got.
    const std::string got = raw_text(field(check, "got"));
    // The lookup takes the bare got, before the expected value is worked into the detail.
    cell.known = known_failure_of(check_name(check, report), got);
    cell.detail = got;
    // A got of "0" with "5" expected reads "got 0, should be 5".
    if (field(check, "expected").is_string())
      cell.detail = "got " + got + ", should be " + raw_text(field(check, "expected"));
  } else {
    // Whatever is neither "passed" nor "failed" lands here, a missing result too.
    cell.kind = cell_not_judged;
    cell.detail = raw_text(field(check, "reason"));
  }
  cell.detail = without_paths(cell.detail, report);
  return cell;
}

// The checks in the order the program ran them: a check one report has and
// another not goes after the one it followed.
std::vector<std::string> columns_of(const std::vector<read_report>& reports) {
  // A list, because its iterators stay valid as names are put in between; placed keeps one for
  // each name.
  std::list<std::string> order;
  std::unordered_map<std::string, std::list<std::string>::iterator> placed;
  for (const read_report& r : reports) {
    // The spot before which the next unknown check goes. It moves only past known checks, so a run
    // of new ones keeps its order: A, B, C followed by A, X, Y, C gives A, X, Y, B, C.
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

// What a row's cells say, for telling rows apart.
using row_outcome = std::vector<std::pair<int, std::string>>;
// Only kind and detail count; whether a failure is known does not tell two rows apart.
row_outcome outcome_of(const matrix_row& row) {
  row_outcome outcome;
  for (const matrix_cell& cell : row.cells)
    outcome.push_back({cell.kind, cell.detail});
  return outcome;
}

}  // namespace

const char differs_mark[] = "(runs of this platform differ)";

// Counts as spreadsheet columns do, with no zero digit: 0 is A, 25 is Z, and 26 becomes 27, which
// gives A, then 1, which gives A again: AA.
std::string row_letter(std::size_t i) {
  std::string name;
  for (++i; i > 0; i = (i - 1) / 26)
    name.insert(name.begin(), static_cast<char>('A' + (i - 1) % 26));
  return name;
}

std::string reports_named(const matrix_row& row) {
  std::string names;
  for (const std::string& name : row.reports)
    names += (names.empty() ? "" : ", ") + name;
  return names;
}

const char* cell_word(const matrix_cell& cell) {
  // Indexed by kind, so the words must stand in the order of the kinds. They are literals, so the
  // pointer outlives the call.
  const char* words[] = {"", "ok", "FAIL", "not judged"};
  return words[cell.kind];
}

std::string cell_mark(const matrix_cell& cell) {
  if (cell.kind != cell_failed)
    return "";
  return cell.known ? failure_mark(cell.known) : "[new]";
}

// A failed cell ends in its mark: "FAIL: got 0, should be 5 [new]".
std::string cell_line(const matrix_cell& cell) {
  std::string line = cell_word(cell);
  if (!cell.detail.empty())
    line += ": " + cell.detail;
  return cell.kind == cell_failed ? line + " " + cell_mark(cell) : line;
}

matrix make_matrix(const std::vector<read_report>& reports) {
  matrix m;
  m.checks = columns_of(reports);
  std::unordered_map<std::string, std::size_t> column;
  for (std::size_t c = 0; c < m.checks.size(); ++c)
    column.emplace(m.checks[c], c);
  // The rows of each platform, and the row of each platform's outcome.
  std::map<std::vector<std::string>, std::vector<std::size_t>> rows_of_platform;
  // Holds indices into m.rows, not pointers, since the rows move as the vector grows.
  std::map<std::pair<std::vector<std::string>, row_outcome>, std::size_t> row_of_outcome;
  for (const read_report& r : reports) {
    matrix_row row;
    row.facts = facts_of(r.document);
    row.reports = {r.name};
    row.cells.resize(m.checks.size());
    // at() finds each name, as columns_of took them from these same reports. A name that comes
    // twice in one report keeps its last cell, and a check the report lacks leaves its cell as it
    // was made.
    for (const json& check : items_of(field(r.document, "checks")))
      row.cells[column.at(check_name(check, r.document))] = cell_of(check, r.document);
    row_outcome outcome = outcome_of(row);
    const auto same = row_of_outcome.find({row.facts, outcome});
    if (same != row_of_outcome.end()) {
      m.rows[same->second].reports.push_back(r.name);
      continue;
    }
    std::vector<std::size_t>& same_platform = rows_of_platform[row.facts];
    // The size is the index the row is about to get, so this must come before the push_back, which
    // also moves the facts away.
    row_of_outcome.emplace(std::make_pair(row.facts, std::move(outcome)), m.rows.size());
    same_platform.push_back(m.rows.size());
    m.rows.push_back(std::move(row));
    // With a second outcome, the platform's earlier rows are marked along with the new one.
    if (same_platform.size() > 1)
      for (const std::size_t i : same_platform)
        m.rows[i].differs = true;
  }
  m.platforms = rows_of_platform.size();
  return m;
}

namespace {

// Each value of a fact once, in the order the rows give them.
void add_values(std::string* to, const std::string& values) {
  if (values.empty())
    return;
  // Separators on both sides make only whole values match: "2.3" is not found in "2.31".
  std::string list = ", " + *to + ", ";
  for (std::size_t at = 0; at <= values.size();) {
    // The values may themselves be a joined list, so each is taken singly. After the last, end is
    // the size and at passes it, which ends the loop.
    const std::size_t end = std::min(values.find(", ", at), values.size());
    const std::string value = values.substr(at, end - at);
    if (list.find(", " + value + ", ") == std::string::npos) {
      *to += (to->empty() ? "" : ", ") + value;
      list += value + ", ";
    }
    at = end + 2;
  }
}

}  // namespace

// Rows with the same outcome become one, whatever their platform. The first gives the row its
// place, later ones add their facts and reports, and the row differs if one of them did.
matrix outcome_classes(const matrix& m) {
  matrix classes = m;
  classes.rows.clear();
  classes.classes = true;
  std::map<row_outcome, std::size_t> class_of;
  for (const matrix_row& row : m.rows) {
    // emplace leaves an existing entry alone and points to it, so the size offered here counts
    // only for a new outcome.
    const auto found = class_of.emplace(outcome_of(row), classes.rows.size());
    if (found.second) {
      classes.rows.push_back(row);
      continue;
    }
    matrix_row& same = classes.rows[found.first->second];
    for (std::size_t f = 0; f < same.facts.size(); ++f)
      add_values(&same.facts[f], row.facts[f]);
    same.reports.insert(same.reports.end(), row.reports.begin(), row.reports.end());
    same.differs = same.differs || row.differs;
  }
  return classes;
}

// A column goes, and is counted in checks_ok, when each row has it ok or lacks it. Rows stay even
// when no cell is left to them.
matrix checks_not_ok(const matrix& m) {
  matrix shown = m;
  shown.checks.clear();
  for (matrix_row& row : shown.rows)
    row.cells.clear();
  for (std::size_t c = 0; c < m.checks.size(); ++c) {
    bool all_ok = true;
    for (const matrix_row& row : m.rows)
      all_ok = all_ok && (row.cells[c].kind == cell_ok || row.cells[c].kind == cell_absent);
    if (all_ok) {
      ++shown.checks_ok;
      continue;
    }
    shown.checks.push_back(m.checks[c]);
    // Each row gets a cell for each column kept, so cells and checks go on sharing one index.
    for (std::size_t r = 0; r < m.rows.size(); ++r)
      shown.rows[r].cells.push_back(m.rows[r].cells[c]);
  }
  return shown;
}

// Counts cells, not reports: a failure that three reports share in one row counts once.
std::size_t new_failures(const matrix& m) {
  std::size_t n = 0;
  for (const matrix_row& row : m.rows)
    for (const matrix_cell& cell : row.cells)
      n += cell.kind == cell_failed && !cell.known;
  return n;
}
