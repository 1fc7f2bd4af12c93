/*
 * Turns the measured table in verdicts.txt into what a run of --all is expected to print and how
 * many calls should fail. The table is read on first use and then shared by the functions that
 * need it. nspr_group() picks a column by name, and its index goes to calls_output() and
 * failed_calls(), which do not check it, so -1 has to be ruled out first. The last two functions
 * work on real output: they check the line that varies with library and file system, then replace
 * it with the fixed one calls_output() writes, so that whole texts can be compared.
 */
#include "verdict_table.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "known_failures.h"
#include "run_program.h"

namespace {

// The table of tests/check/verdicts.txt: its columns' names, and each call's line
// with what it says per column, "" where the call is right.
struct call_row {
  std::string line;
  std::vector<std::string> failures;
};

struct verdicts {
  std::vector<std::string> columns;
  std::vector<call_row> rows;
};

std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  // A separator at the very end of a line yields no empty last field: "f|ok|" gives two fields,
  // not three, and the width check in table() then tells.
  for (std::string field; std::getline(in, field, '|');)
    fields.push_back(field);
  return fields;
}

const verdicts& table() {
  static const verdicts read = [] {
    verdicts v;
    std::ifstream in(TESTS_DIR "/verdicts.txt");
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '#')
        continue;
      std::vector<std::string> fields = fields_of(line);
      // The first line that is neither blank nor a comment is the header; its first field heads
      // the calls and names no column.
      if (v.columns.empty()) {
        v.columns.assign(fields.begin() + 1, fields.end());
        continue;
      }
      call_row row{fields.front(), {}};
      for (std::size_t c = 1; c < fields.size(); ++c)
        row.failures.push_back(fields[c] == "ok" ? "" : fields[c]);
      if (row.failures.size() != v.columns.size())
        throw std::runtime_error("tests/check/verdicts.txt: a row of another width: " + line);
      v.rows.push_back(row);
    }
    // A file that cannot be opened gives no lines and so ends here too.
    if (v.rows.empty())
      throw std::runtime_error("tests/check/verdicts.txt holds no calls");
    return v;
  }();
  return read;
}

}  // namespace

int nspr_group() {
  const std::vector<std::string>& columns = table().columns;
  for (std::size_t c = 0; c < columns.size(); ++c)
    if (call_verdicts() == columns[c])
      return static_cast<int>(c);
  return -1;
}

std::string calls_output(int group) {
  std::string text = "Checking NSPR ...\n";
  for (const call_row& row : table().rows) {
    const std::string& failure = row.failures[static_cast<std::size_t>(group)];
    text += failure.empty() ? "ok " + row.line + "\n"
                            : "FAIL " + row.line + ": " + failure + " " +
                                  failure_mark(known_failure_of(row.line, failure)) + "\n";
  }
  return text;
}

std::vector<measured_failure> measured_failures() {
  std::vector<measured_failure> found;
  for (const call_row& row : table().rows)
    for (std::size_t c = 0; c < row.failures.size(); ++c)
      if (!row.failures[c].empty())
        found.push_back({row.line, row.failures[c], table().columns[c]});
  return found;
}

int call_count() { return static_cast<int>(table().rows.size()); }

int failed_calls(int group) {
  int failed = 0;
  for (const call_row& row : table().rows)
    failed += !row.failures[static_cast<std::size_t>(group)].empty();
  return failed;
}

bool judged_line_matches(const std::string& line, const std::string& start,
                         const std::string& library) {
  const std::string judged =
      start + "NSPR " + nspr_version() + " (" + library + ") on ";
  if (line.rfind(judged, 0) != 0)
    return false;
  const std::string type = line.substr(judged.size());
  return posix_program() ? !type.empty() && type != "unknown" : type == "NTFS";
}

std::string with_judged_line_checked(const std::string& out,
                                     const std::string& library) {
  const std::string start = "Checking ";
  const std::size_t at = out.find(start + "NSPR ");
  if (at == std::string::npos)
    return out;
  // The line end itself stays in the text, as the tail copied below starts with it.
  const std::size_t end = out.find(console_text("\n"), at);
  // A mismatch is recorded without ending the function, so the caller still gets a text to
  // compare.
  EXPECT_TRUE(judged_line_matches(
      out.substr(at, end - at), start, library))
      << out.substr(at, end - at);
  return out.substr(0, at) + start + "NSPR ..." + out.substr(end);
}

