#include "matrix_writers.h"

namespace {

// The page's look, in the page: colour for each kind of cell, which the
// cells' words say as well, so that a page printed or seen without colour
// reads the same.
const char style[] =
    "body { font-family: sans-serif; margin: 1em; color: #000; background: #fff; }\n"
    "table { border-collapse: collapse; font-size: 85%; }\n"
    "th, td { border: 1px solid #888; padding: 0.25em 0.4em; vertical-align: top;"
    " text-align: left; }\n"
    "thead th { background: #f4f4f4; }\n"
    "td.ok { background: #dcf2dc; }\n"
    "td.fail { background: #f7d2d2; }\n"
    "td.not-judged { background: #e6e6e6; font-style: italic; }\n"
    "td .detail { display: block; font-size: 85%; min-width: 10em; }\n"
    "tr.differs th { border: 2px dashed #b35900; }\n"
    "@media print { body { margin: 0; } table { font-size: 7pt; } }\n";

std::string escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string cell_html(const std::string& check, const matrix_cell& cell) {
  const char* classes[] = {"absent", "ok", "fail", "not-judged"};
  std::string html = "<td class=\"" + std::string(classes[cell.kind]) + "\"";
  if (cell.kind == cell_absent)
    return html + "></td>";
  html += " title=\"" + escaped(check + ": " + cell_line(cell)) + "\">";
  html += cell.kind == cell_failed ? "<b>FAIL</b>" : escaped(cell_word(cell));
  if (!cell.detail.empty())
    html += "<span class=\"detail\">" + escaped(cell.detail) + "</span>";
  return html + "</td>";
}

std::string row_html(const matrix_row& row, const std::vector<platform_fact>& facts,
                     const std::vector<std::string>& checks) {
  std::string html = row.differs ? "<tr class=\"differs\">" : "<tr>";
  html += "<th scope=\"row\">" + escaped(reports_named(row)) +
          (row.differs ? std::string(" <em>") + differs_mark + "</em>" : "") + "</th>";
  for (const platform_fact fact : facts)
    html += "<td>" + escaped(row.facts[fact].empty() ? "unknown" : row.facts[fact]) + "</td>";
  for (std::size_t c = 0; c < checks.size(); ++c)
    html += cell_html(checks[c], row.cells[c]);
  return html + "</tr>\n";
}

}  // namespace

std::string matrix_html(const matrix& m, const std::vector<platform_fact>& facts) {
  const std::string title = "NSPR's large-file calls: " + matrix_summary(m);
  std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                     "<title>" + escaped(title) + "</title>\n<style>\n" + style +
                     "</style>\n</head>\n<body>\n<h1>" + escaped(title) + "</h1>\n"
                     "<p>A row for each platform, a column for each check in the order the "
                     "program runs them: ok passed, FAIL failed with what it got, not judged "
                     "with why. A cell's full line shows when the pointer rests on it. A row "
                     "marked as differing is one of the runs of one platform that disagree."
                     "</p>\n<table>\n<thead><tr><th scope=\"col\">reports</th>";
  for (const platform_fact fact : facts)
    html += "<th scope=\"col\">" + escaped(fact_headings[fact]) + "</th>";
  for (const std::string& check : m.checks)
    html += "<th scope=\"col\">" + escaped(check) + "</th>";
  html += "</tr></thead>\n<tbody>\n";
  for (const matrix_row& row : m.rows)
    html += row_html(row, facts, m.checks);
  return html + "</tbody>\n</table>\n</body>\n</html>\n";
}
