/*
 * Turns the built-in table text into rows on first use and looks failed checks up in them. A
 * lookup tries the rows in table order, matching both the check's name and its failure words. The
 * row found, or null, then decides the mark that failure_mark writes.
 */
#include "known_failures.h"

#include <sstream>

#include "known_failures_text.h"

namespace {

// Empty parts are dropped, so doubled or trailing separators add nothing: "a  b " split by a space
// gives "a" and "b".
std::vector<std::string> split(const std::string& text, char by) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, by);)
    if (!part.empty())
      parts.push_back(part);
  return parts;
}

// The table's rows after its line of column names; a row of another width
// than the names' is none.
std::vector<known_failure> read_table() {
  std::vector<known_failure> rows;
  bool named = false;
  std::stringstream in(known_failures_text);
  for (std::string line; std::getline(in, line);) {
    // Skipped before the column names are looked for, so remarks and blank lines may stand above
    // them.
    if (line.empty() || line[0] == '#')
      continue;
    std::vector<std::string> fields;
    std::stringstream row(line);
    for (std::string field; std::getline(row, field, '|');)
      fields.push_back(field);
    // The first line left is taken as the column names whatever its width.
    if (!named || fields.size() != 6) {
      named = true;
      continue;
    }
    rows.push_back({fields[0], fields[1], fields[2], fields[3],
                    fields[4] == "-" ? std::vector<std::string>() : split(fields[4], ' '),
                    split(fields[5], ' ')});
  }
  return rows;
}

}  // namespace

// Built once and kept, so pointers into it from known_failure_of stay good while the program runs.
const std::vector<known_failure>& known_failures() {
  static const std::vector<known_failure> table = read_table();
  return table;
}

bool matches_pattern(const std::string& pattern, const std::string& text) {
  // Greedy with one step back: the last "*" seen takes one more character
  // where what follows it does not match.
  std::size_t p = 0, t = 0, star = std::string::npos, from = 0;
  while (t < text.size()) {
    // Tested before plain equality, so a "*" in the pattern is a wildcard even where the text has
    // one too.
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      from = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string::npos) {
      // For "a*c" on "abcc", the "*" first takes "b", then "c" as well, and the last "c" ends the
      // match.
      p = star + 1;
      t = ++from;
    } else {
      return false;
    }
  }
  // Text used up: only "*"s, which may stand for nothing, can be left over.
  while (p < pattern.size() && pattern[p] == '*')
    ++p;
  return p == pattern.size();
}

const known_failure* known_failure_of(const std::string& check, const std::string& failure) {
  // The first matching row wins, so a narrow pattern must stand above a broader one.
  for (const known_failure& known : known_failures())
    if (matches_pattern(known.check, check) && matches_pattern(known.failure, failure))
      return &known;
  return nullptr;
}

const char new_failure_words[] =
    "worth a report to NSPR's Bugzilla, with --version and the --format=json report";

std::string failure_mark(const known_failure* known) {
  return known ? "[known: " + known->cause + "]"
               : std::string("[new: ") + new_failure_words + "]";
}
