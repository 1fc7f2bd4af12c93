/*
 * Lays the matrix out as plain text: a folded summary, the rows with their reports and facts, a
 * grid of short words, and the details of what is not ok. The grid has room for neither names nor
 * details, so a row's letter and a check's number tie the parts together, and each part must
 * derive them from the same indexes. matrix_text settles the width and the label column before it
 * calls the parts. matrix_summary heads the other forms of the matrix as well.
 */
#include <algorithm>
#include <map>

#include "matrix_writers.h"

namespace {

const unsigned narrowest = 40;
const std::size_t cell_width = 4;  // "FAIL"

// Text already as long as width is returned uncut. Lengths are in bytes, so a character of several
// bytes gets less padding than it seems to need.
std::string padded(const std::string& text, std::size_t width, bool right = false) {
  if (text.size() >= width)
    return text;
  const std::string fill(width - text.size(), ' ');
  return right ? fill + text : text + fill;
}

// text folded at spaces into lines of at most width, each after indent; a
// word longer than a line (a long path) is cut where the line ends. Each
// byte of text is looked at once.
std::string folded(const std::string& text, std::size_t indent, std::size_t width) {
  // At least 10 characters are kept for text, even if the line then passes width. Comparing before
  // subtracting keeps the unsigned difference from wrapping.
  const std::size_t room = width > indent + 10 ? width - indent : 10;
  const std::string margin(indent, ' ');
  std::string out, line;
  std::size_t at = 0;
  // Going on while at equals the size takes in the end of the text. An empty text makes one pass
  // with an empty word and gives no line at all, the case beside provides for.
  while (at <= text.size()) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    std::size_t from = at, left = end - at;  // what of the word is still to place
    // A line too full for the word is written out first, so a long word is cut from the start of a
    // line. With room for 10, a word of 25 gives two lines of 10, and its last 5 begin a line that
    // later words can join.
    for (;;) {
      if (!line.empty() && line.size() + 1 + left > room) {
        out += margin + line + "\n";
        line.clear();
      }
      if (left <= room)
        break;
      out.append(margin).append(text, from, room).append("\n");
      from += room;
      left -= room;
    }
    line += line.empty() ? "" : " ";
    line.append(text, from, left);
    at = end + 1;
  }
  if (!line.empty())
    out += margin + line + "\n";
  return out;
}

// head, then the lines of a block folded after an indent of its width, the
// first of them beside it; a line of its own where the block is empty.
std::string beside(const std::string& head, const std::string& block) {
  // The head takes the place of the block's first margin, so it must be padded to exactly the
  // block's indent; a longer head would swallow text.
  return head + (block.size() > head.size() ? block.substr(head.size()) : "\n");
}

// The grid has no room for a mark, so a FAIL no known failure explains gets a word of its own.
std::string grid_word(const matrix_cell& cell) {
  if (cell.kind == cell_failed && !cell.known)
    return "NEW";
  return cell.kind == cell_not_judged ? "n/j" : cell_word(cell);
}

// The star is part of the label, so widths must be measured on this result and not on the letter
// alone.
std::string label(const matrix& m, std::size_t row) {
  return row_letter(row) + (m.rows[row].differs ? "*" : "");
}

std::string platforms(const matrix& m, const std::vector<platform_fact>& facts,
                      std::size_t label_width, std::size_t width) {
  std::string out;
  for (std::size_t i = 0; i < m.rows.size(); ++i) {
    const matrix_row& row = m.rows[i];
    std::string names = reports_named(row);
    if (row.differs)
      names += std::string(" ") + differs_mark;
    std::string shown;
    for (const platform_fact fact : facts)
      shown += (shown.empty() ? "" : ", ") +
               (row.facts[fact].empty()    ? std::string(fact_headings[fact]) + " unknown"
                : fact == fact_nspr ? "NSPR " + row.facts[fact]
                                    : row.facts[fact]);
    // Folded separately, so the facts start on a line of their own below the report names.
    const std::string block = folded(names, label_width, width) + folded(shown, label_width, width);
    out += beside(padded(label(m, i), label_width), block);
  }
  return out;
}

std::string grid(const matrix& m, std::size_t label_width, std::size_t width) {
  // Each cell takes its width and a space: with a width of 80 and a label column of 3, 77 / 5
  // gives 15 checks a band. The minimum of 1 matters because a step of 0 would keep the loop from
  // ending.
  const std::size_t per_band =
      std::max<std::size_t>(1, (width - label_width) / (cell_width + 1));
  std::string out;
  for (std::size_t first = 0; first < m.checks.size(); first += per_band) {
    const std::size_t last = std::min(first + per_band, m.checks.size());
    std::string head = std::string(label_width, ' ');
    for (std::size_t c = first; c < last; ++c)
      head += padded(std::to_string(c + 1), cell_width, true) + " ";
    // Cuts the blanks that padding leaves at the end of the line.
    out += "\n" + head.substr(0, head.find_last_not_of(' ') + 1) + "\n";
    for (std::size_t r = 0; r < m.rows.size(); ++r) {
      std::string line = padded(label(m, r), label_width);
      for (std::size_t c = first; c < last; ++c)
        line += padded(grid_word(m.rows[r].cells[c]), cell_width, true) + " ";
      out += line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
    }
  }
  return out;
}

// Each check by its number, and under it each line of a cell that is not
// ok, with the rows that have it.
std::string checks(const matrix& m, std::size_t width) {
  // The digits of the highest number and two spaces: 120 checks give 5, and check 7 is set right
  // in the first 3.
  const std::size_t number_width = std::to_string(m.checks.size()).size() + 2;
  std::string out = "\n";
  for (std::size_t c = 0; c < m.checks.size(); ++c) {
    out += beside(padded(std::to_string(c + 1), number_width - 2, true) + "  ",
                  folded(m.checks[c], number_width, width));
    // The vector keeps the lines in the order they first occur, and the map only finds a line's
    // place in it. If rows A and C failed alike and B otherwise, the line of "A, C" comes before
    // that of B.
    std::vector<std::pair<std::string, std::string>> lines;  // line, rows
    std::map<std::string, std::size_t> line_at;
    for (std::size_t r = 0; r < m.rows.size(); ++r) {
      const matrix_cell& cell = m.rows[r].cells[c];
      if (cell.kind == cell_ok || cell.kind == cell_absent)
        continue;
      const std::string line = cell_line(cell);
      const auto same = line_at.find(line);
      if (same == line_at.end()) {
        line_at.emplace(line, lines.size());
        lines.push_back({line, label(m, r)});
      } else {
        lines[same->second].second += ", " + label(m, r);
      }
    }
    for (const auto& l : lines)
      out += folded(l.second + ": " + l.first, number_width + 2, width);
  }
  return out;
}

}  // namespace

std::string matrix_text(const matrix& m, const std::vector<platform_fact>& facts,
                        unsigned width) {
  const std::size_t w = std::max(width, narrowest);
  std::size_t label_width = 0;
  for (std::size_t r = 0; r < m.rows.size(); ++r)
    label_width = std::max(label_width, label(m, r).size());
  // Two spaces after the longest label: 3 where all are single letters, 4 if one of them has a
  // star.
  label_width += 2;
  return folded(matrix_summary(m) +
                    ". In the grid: ok passed, FAIL failed as NSPR is known to, NEW failed "
                    "as no known failure explains, n/j not judged, blank not in that "
                    "report; what failed got and why what was not judged is below it.",
                    0, w) +
         "\n" + platforms(m, facts, label_width, w) + grid(m, label_width, w) + checks(m, w);
}

std::string matrix_summary(const matrix& m) {
  std::size_t reports = 0, failures = 0;
  for (const matrix_row& row : m.rows) {
    reports += row.reports.size();
    for (const matrix_cell& cell : row.cells)
      failures += cell.kind == cell_failed;
  }
  const auto count = [](std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  // Both counts are of cells in the rows of m, so a FAIL shared by all platforms of one class
  // counts once. The known ones are what remains after taking the new from all.
  const std::size_t unknown = new_failures(m);
  std::string summary =
      (m.classes ? count(m.rows.size(), "outcome class", "outcome classes") + " of " : "") +
      count(m.platforms, "platform", "platforms") + ", from " +
      count(reports, "report", "reports") + "; " + count(m.checks.size(), "check", "checks");
  // Continues the count of checks just written: where some were left out, those still in the
  // matrix are the ones not ok somewhere.
  if (m.checks_ok > 0)
    summary += " not ok somewhere, and " + count(m.checks_ok, "check", "checks") +
               " ok wherever " + (m.checks_ok == 1 ? "it" : "they") + " ran";
  if (failures > 0)
    summary += "; " + count(failures, "FAIL", "FAILs") + ", " +
               std::to_string(failures - unknown) + " known, " + std::to_string(unknown) + " new";
  return summary;
}
