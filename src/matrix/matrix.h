#ifndef NSPR_LARGEFILE_CHECK_MATRIX_H
#define NSPR_LARGEFILE_CHECK_MATRIX_H

#include <nlohmann/json.hpp>
#include <cstddef>
#include <string>
#include <vector>

#include "known_failures.h"

// Many JSON reports of the check read side by side: a row for each platform,
// a column for each check in the order the program runs them. Identical
// reports of one platform make one row; reports of one platform that
// disagree make a row each, marked. Each FAIL is one of NSPR's known
// failures or new, by the table built in, whatever the report says.

// The facts that tell one platform from another, in the order the rows show
// them: their names on the command line (--platform) and as headings.
enum platform_fact { fact_build, fact_c_library, fact_kernel, fact_file_system, fact_nspr,
                     fact_library, fact_count };
extern const char* const fact_keys[fact_count];
extern const char* const fact_headings[fact_count];

// One report as read: the name it goes by in the matrix (its file's, without
// .json) and its document, which the report's schema has taken.
struct read_report {
  std::string name;
  nlohmann::json document;
};

enum cell_kind { cell_absent, cell_ok, cell_failed, cell_not_judged };

struct matrix_cell {
  cell_kind kind = cell_absent;
  std::string detail;  // what a failed check got, or why it was not judged
  const known_failure* known = nullptr;  // a failed check's; null where new
};

struct matrix_row {
  // One per platform_fact, "" where unknown; in a row of many platforms,
  // each of their values once, comma-separated.
  std::vector<std::string> facts;
  std::vector<std::string> reports;
  std::vector<matrix_cell> cells;  // one per column
  bool differs = false;  // another run of the same platform disagrees
};

struct matrix {
  std::vector<std::string> checks;
  std::vector<matrix_row> rows;
  bool classes = false;          // a row is an outcome class, not a platform
  std::size_t platforms = 0;     // how many the reports ran on
  std::size_t checks_ok = 0;     // checks left out: ok wherever they ran
};

// A row for each platform and each outcome of it.
matrix make_matrix(const std::vector<read_report>& reports);

// The rows whose cells all agree made one, whatever their platforms: an
// outcome class, with every report and platform fact of its rows.
matrix outcome_classes(const matrix& m);

// Only the checks that are not ok on some row; the others are counted.
matrix checks_not_ok(const matrix& m);

// How many FAIL cells the rows hold that no known failure explains.
std::size_t new_failures(const matrix& m);

// The name of row i where a form letters its rows: A, B, ... Z, AA, AB, ...
std::string row_letter(std::size_t i);

// The names of the row's reports, "a, b", and what marks a row of differing
// runs.
std::string reports_named(const matrix_row& row);
extern const char differs_mark[];

// The cell's word: "ok", "FAIL", "not judged", or "".
const char* cell_word(const matrix_cell& cell);

// A FAIL's mark: "[known: seek-cut]", or "[new]" where no known failure
// explains it; "" for any other cell.
std::string cell_mark(const matrix_cell& cell);

// Its word and detail on one line, with a FAIL's mark:
// "FAIL: got 0x40000000 [known: seek-cut]".
std::string cell_line(const matrix_cell& cell);

#endif
