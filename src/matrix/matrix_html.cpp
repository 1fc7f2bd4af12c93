/*
 * Builds the whole HTML form of a matrix as one string: the summary as title and heading, a
 * paragraph explaining the cells, and a layout chosen by m.classes. Platform rows go into one wide
 * table; outcome classes are lettered in a first table, and those letters then head the columns of
 * a second. Both layouts get their cells from cell_html and their facts from fact_html, so a cell
 * reads the same in either. Report names, facts, check names and details are plain text until they
 * pass through escaped, which has to happen before they are joined to markup.
 */
#include "matrix_writers.h"

namespace {

// The page's look, in the page: colour for each kind of cell, which the
// cells' words say as well, so that a page printed or seen without colour
// reads the same. The headings and the first column stay in view as the
// page scrolls, and a long word breaks rather than widen its column;
// printed, the page is landscape and nothing needs to stay.
const char style[] =
    "body { font-family: sans-serif; margin: 1em; color: #000; background: #fff; }\n"
    "table { border-collapse: separate; border-spacing: 0; font-size: 85%; }\n"
    "th, td { border: 1px solid #888; padding: 0.25em 0.4em; vertical-align: top;"
    " text-align: left; background: #fff; overflow-wrap: anywhere; }\n"
    "table.outcomes thead th { background: #f4f4f4; position: sticky; top: 0; z-index: 2; }\n"
    "table.outcomes tbody th { position: sticky; left: 0; z-index: 1; min-width: 9em; }\n"
    "table.outcomes thead th:first-child { left: 0; z-index: 3; }\n"
    "td.ok { background: #dcf2dc; }\n"
    "td.fail { background: #f7d2d2; }\n"
    "td.new { background: #e8a0a0; outline: 2px solid #900; outline-offset: -2px; }\n"
    "td.not-judged { background: #e6e6e6; font-style: italic; }\n"
    "table.outcomes td { min-width: 3em; }\n"
    "td .detail { display: block; font-size: 85%; }\n"
    "td .mark { display: block; font-size: 80%; }\n"
    "table.classes { margin-bottom: 1em; }\n"
    "details summary { cursor: pointer; }\n"
    "tr.differs th { border: 2px dashed #b35900; }\n"
    "@page { size: landscape; margin: 1cm; }\n"
    "@media print { body { margin: 0; } table { font-size: 6.5pt; }"
    " th, td { position: static !important; } details > summary { display: none; } }\n";

// Looks at each input character once, so the ampersands it adds are not escaped again. An
// apostrophe stays as it is, so the result fits element text and attributes in double quotes, but
// not attributes in single quotes.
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

// One table cell. The check's name is used only in the pointer text, since a cell far from its
// heading is otherwise hard to place.
std::string cell_html(const std::string& check, const matrix_cell& cell) {
  // Indexed by cell.kind, so the order here must follow cell_kind; a kind added to the enum needs
  // its class name at the same place.
  const char* classes[] = {"absent", "ok", "fail", "not-judged"};
  // A null known means new only in a failed cell; ok and not judged cells may have it null too.
  const bool is_new = cell.kind == cell_failed && !cell.known;
  std::string html =
      "<td class=\"" + std::string(classes[cell.kind]) + (is_new ? " new" : "") + "\"";
  // An absent cell ends here, blank and without pointer text, as there is no outcome to tell.
  if (cell.kind == cell_absent)
    return html + "></td>";
  // The text is joined first and escaped as a whole, because a quote in a check's name or detail
  // would otherwise end the attribute. The cause is read only where known is not null.
  html += " title=\"" +
          escaped(check + ": " + cell_line(cell) + (cell.known ? " (" + cell.known->why + ")" : "")) +
          "\">";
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
    return "unknown";
  // Values are counted by their separators: "a, b, c" has two, so three values, and folds under "3
  // of them", while "a, b" is shown whole. A single value that itself holds a comma and a space
  // counts as more than one.
  std::size_t values = 1;
  for (std::size_t at = 0; (at = fact.find(", ", at)) != std::string::npos; at += 2)
    ++values;
  if (values < 3)
    return escaped(fact);
  return "<details><summary>" + std::to_string(values) + " of them</summary>" + escaped(fact) +
         "</details>";
}

// The row's reports, folded away where they are many.
std::string reports_html(const matrix_row& row, bool fold) {
  // The mark of differing runs stays outside the fold, so it can be seen while the list is closed.
  return (fold ? fact_html(reports_named(row)) : escaped(reports_named(row))) +
         (row.differs ? std::string(" <em>") + differs_mark + "</em>" : "");
}

std::string head_cell(const std::string& text) {
  return "<th scope=\"col\">" + escaped(text) + "</th>";
}

// A row for each platform, a column for each check.
std::string platforms_html(const matrix& m, const std::vector<platform_fact>& facts) {
  // Headings and row cells are written by separate loops and must keep one order: reports, then
  // the facts as asked for, then the checks.
  std::string html = "<table class=\"outcomes\">\n<thead><tr>" + head_cell("reports");
  for (const platform_fact fact : facts)
    html += head_cell(fact_headings[fact]);
  for (const std::string& check : m.checks)
    html += head_cell(check);
  html += "</tr></thead>\n<tbody>\n";
  for (const matrix_row& row : m.rows) {
    html += row.differs ? "<tr class=\"differs\">" : "<tr>";
    html += "<th scope=\"row\">" + reports_html(row, false) + "</th>";
    for (const platform_fact fact : facts)
      html += "<td>" + fact_html(row.facts[fact]) + "</td>";
    // The same index picks the check and the cell, so each row needs a cell for each check, absent
    // ones included.
    for (std::size_t c = 0; c < m.checks.size(); ++c)
      html += cell_html(m.checks[c], row.cells[c]);
    html += "</tr>\n";
  }
  return html + "</tbody>\n</table>\n";
}

// The classes lettered, each with its reports and facts; then a row for
// each check, a column for each class: classes are few, checks many.
std::string classes_html(const matrix& m, const std::vector<platform_fact>& facts) {
  std::string html = "<table class=\"classes\">\n<thead><tr>" + head_cell("class") +
                     head_cell("reports");
  for (const platform_fact fact : facts)
    html += head_cell(fact_headings[fact]);
  html += "</tr></thead>\n<tbody>\n";
  for (std::size_t r = 0; r < m.rows.size(); ++r) {
    // The letter comes from the row's index alone, so the second table has to go through m.rows in
    // this same order for its columns to match.
    const matrix_row& row = m.rows[r];
    html += std::string(row.differs ? "<tr class=\"differs\">" : "<tr>") + "<th scope=\"row\">" +
            row_letter(r) + "</th><td>" + reports_html(row, true) + "</td>";
    for (const platform_fact fact : facts)
      html += "<td>" + fact_html(row.facts[fact]) + "</td>";
    html += "</tr>\n";
  }
  // This table is turned: the outer loop takes the checks and the inner one the rows, so column B
  // holds the cells of m.rows[1].
  html += "</tbody>\n</table>\n<table class=\"outcomes\">\n<thead><tr>" + head_cell("check");
  for (std::size_t r = 0; r < m.rows.size(); ++r)
    html += head_cell(row_letter(r));
  html += "</tr></thead>\n<tbody>\n";
  for (std::size_t c = 0; c < m.checks.size(); ++c) {
    html += "<tr><th scope=\"row\">" + escaped(m.checks[c]) + "</th>";
    for (const matrix_row& row : m.rows)
      html += cell_html(m.checks[c], row.cells[c]);
    html += "</tr>\n";
  }
  return html + "</tbody>\n</table>\n";
}

}  // namespace

std::string matrix_html(const matrix& m, const std::vector<platform_fact>& facts) {
  // Kept unescaped here and escaped at each of its two uses; escaping it here as well would show
  // the entities to the reader.
  const std::string title = "NSPR's large-file calls: " + matrix_summary(m);
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
         escaped(title) + "</title>\n<style>\n" + style + "</style>\n</head>\n<body>\n<h1>" +
         escaped(title) + "</h1>\n<p>" +
         (m.classes ? "The outcome classes, each the platforms whose checks all ended alike, "
                      "with their facts; then a row for each check that is not ok in some "
                      "class, a column for each class. "
                    : "A row for each platform, a column for each check in the order the "
                      "program runs them. ") +
         "ok passed; FAIL failed with what it got, marked with the known failure of NSPR it "
         "is; NEW FAIL failed as no known failure explains (worth a report); not judged with "
         "why. A cell's full line, with a known failure's cause, shows when the pointer rests "
         "on it. A row marked as differing holds one of the runs of one platform that "
         "disagree.</p>\n" +
         (m.classes ? classes_html(m, facts) : platforms_html(m, facts)) + "</body>\n</html>\n";
}
