/*
 * Writes the matrix as one Markdown table below a line of summary. Each row's cells are first
 * collected as finished Markdown and then joined by table_row, which adds the bars but escapes
 * nothing, so text must go through escaped beforehand.
 */
#include <cctype>

#include "matrix_writers.h"

namespace {

bool alphanumeric(const std::string& text, std::size_t i) {
  // An index past the end is no letter, so an underscore at the end of the text counts as outside
  // a word. The cast is needed because isalnum is undefined for negative char values.
  return i < text.size() && std::isalnum(static_cast<unsigned char>(text[i]));
}

// Text in a table cell: what Markdown would take for markup escaped, an
// underscore only where it could start or end emphasis (PR_Seek64 stays
// as it is).
std::string escaped(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Testing i > 0 first keeps i - 1 from wrapping around at the start of the text.
    const bool inside_word = c == '_' && i > 0 && alphanumeric(text, i - 1) &&
                             alphanumeric(text, i + 1);
    if (std::string("\\|*`<>[]").find(c) != std::string::npos || (c == '_' && !inside_word))
      out += '\\';
    // A table row has to stay on one line, so a line break becomes a space.
    out += c == '\n' ? ' ' : c;
  }
  return out;
}

std::string cell_text(const matrix_cell& cell) {
  switch (cell.kind) {
    case cell_ok: return "ok";
    case cell_failed:
      // The asterisks are added outside escaped, which would otherwise turn them into plain
      // characters.
      return (cell.known ? "**FAIL**" : "**NEW FAIL**") +
             (cell.detail.empty() ? "" : ": " + escaped(cell.detail)) + " " +
             escaped(cell_mark(cell));
    case cell_not_judged: return "*not judged*: " + escaped(cell.detail);
    case cell_absent: break;
  }
  return "";
}

std::string table_row(const std::vector<std::string>& cells) {
  std::string line = "|";
  for (const std::string& cell : cells)
    line += " " + cell + " |";
  return line + "\n";
}

}  // namespace

std::string matrix_markdown(const matrix& m, const std::vector<platform_fact>& facts) {
  std::vector<std::string> head = {"reports"};
  for (const platform_fact fact : facts)
    head.push_back(fact_headings[fact]);
  for (const std::string& check : m.checks)
    head.push_back(escaped(check));
  // The row of dashes takes its length from the headings; with 2 facts and 3 checks both have 6
  // cells.
  std::string out = escaped(matrix_summary(m)) + ".\n\n" + table_row(head) +
                    table_row(std::vector<std::string>(head.size(), "---"));
  for (const matrix_row& row : m.rows) {
    std::vector<std::string> cells = {escaped(reports_named(row)) +
                                      (row.differs ? std::string(" ") + differs_mark : "")};
    for (const platform_fact fact : facts)
      cells.push_back(row.facts[fact].empty() ? "unknown" : escaped(row.facts[fact]));
    for (const matrix_cell& cell : row.cells)
      cells.push_back(cell_text(cell));
    out += table_row(cells);
  }
  return out;
}
