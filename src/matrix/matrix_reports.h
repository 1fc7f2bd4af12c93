#ifndef NSPR_LARGEFILE_CHECK_MATRIX_REPORTS_H
#define NSPR_LARGEFILE_CHECK_MATRIX_REPORTS_H

#include <string>
#include <vector>

#include "matrix.h"

// Reads the reports that paths name: files, or directories of them (each
// .json file in one, by name). Each must be a report of the check in the
// format this matrix knows, which its schema takes. False at the first that
// is not, with *error naming it and why: "FILE: is not JSON, or is cut
// short".
bool read_reports(const std::vector<std::string>& paths, std::vector<read_report>* reports,
                  std::string* error);

#endif
