#include "matrix_writers.h"

namespace {

// The page's look, in the page: colour for each kind of cell, which the
// cells' words say as well, so that a page printed or seen without colour
// reads the same. The headings and the first column stay in view as the
// page scrolls; printed, it is landscape, and nothing stays.
const char style[] =
    "body { font-family: sans-serif; margin: 1em; color: #000; background: #fff; }\n"
    "table { border-collapse: separate; border-spacing: 0; font-size: 85%; }\n"
    "th, td { border: 1px solid #888; padding: 0.25em 0.4em; vertical-align: top;"
    " text-align: left; background: #fff; }\n"
    "thead th { background: #f4f4f4; position: sticky; top: 0; z-index: 2; }\n"
    "tbody th { position: sticky; left: 0; z-index: 1; max-width: 14em; }\n"
    "thead th:first-child { left: 0; z-index: 3; }\n"
    "td.ok { background: #dcf2dc; }\n"
    "td.fail { background: #f7d2d2; }\n"
    "td.new { background: #e8a0a0; outline: 2px solid #900; outline-offset: -2px; }\n"
    "td.not-judged { background: #e6e6e6; font-style: italic; }\n"
    "td .detail { display: block; font-size: 85%; min-width: 6em; }\n"
    "td .mark { display: block; font-size: 80%; }\n"
    "details summary { cursor: pointer; }\n"
    "tr.differs th { border: 2px dashed #b35900; }\n"
    "@page { size: landscape; margin: 1cm; }\n"
    "@media print { body { margin: 0; } table { font-size: 6pt; }"
    " th, td { position: static; } details > summary { display: none; } }\n";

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
  const bool is_new = cell.kind == cell_failed && !cell.known;
  std::string html = "<td class=\"" + std::string(classes[cell.kind]) + (is_new ? " new" : "") + "\"";
  if (cell.kind == cell_absent)
    return html + "></td>";
  html += " title=\"" + escaped(check + ": " + cell_line(cell) +
                                (cell.known ? " (" + cell.known->why + ")" : "")) + "\">";
  html += cell.kind != cell_failed ? escaped(cell_word(cell))
          : is_new                 ? "<b>NEW FAIL</b>"
                                   : "<b>FAIL</b>";
  if (!cell.detail.empty())
    html += "<span class=\"detail\">" + escaped(cell.detail) + "</span>";
  if (cell.kind == cell_failed)
    html += "<span class=\"mark\">" + escaped(cell_mark(cell)) + "</span>";
  return html + "</td>";
}

// A fact of many platforms folds away its list of values, which the page
// printed shows whole.
std::string fact_html(const std::string& fact) {
  if (fact.empty())
    return "<td>unknown</td>";
  std::size_t values = 1;
  for (std::size_t at = 0; (at = fact.find(", ", at)) != std::string::npos; at += 2)
    ++values;
  if (values < 3)
    return "<td>" + escaped(fact) + "</td>";
  return "<td><details><summary>" + std::to_string(values) + " of them</summary>" +
         escaped(fact) + "</details></td>";
}

std::string row_html(const matrix_row& row, const std::vector<platform_fact>& facts,
                     const std::vector<std::string>& checks) {
  std::string html = row.differs ? "<tr class=\"differs\">" : "<tr>";
  html += "<th scope=\"row\">" + escaped(reports_named(row)) +
          (row.differs ? std::string(" <em>") + differs_mark + "</em>" : "") + "</th>";
  for (const platform_fact fact : facts)
    html += fact_html(row.facts[fact]);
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
                     "<p>" + (m.classes ? "A row for each outcome class: the platforms whose "
                                          "checks all ended alike, with their facts. "
                                        : "A row for each platform. ") +
                     "A column for each check in the order the program runs them: ok passed, "
                     "FAIL failed with what it got, marked with the known failure of NSPR it "
                     "is, NEW FAIL failed as no known failure explains (worth a report), not "
                     "judged with why. A cell's full line, with a known failure's cause, "
                     "shows when the pointer rests on it. A row marked as differing holds one "
                     "of the runs of one platform that disagree.</p>\n"
                     "<table>\n<thead><tr><th scope=\"col\">reports</th>";
  for (const platform_fact fact : facts)
    html += "<th scope=\"col\">" + escaped(fact_headings[fact]) + "</th>";
  for (const std::string& check : m.checks)
    html += "<th scope=\"col\">" + escaped(check) + "</th>";
  html += "</tr></thead>\n<tbody>\n";
  for (const matrix_row& row : m.rows)
    html += row_html(row, facts, m.checks);
  return html + "</tbody>\n</table>\n</body>\n</html>\n";
}
