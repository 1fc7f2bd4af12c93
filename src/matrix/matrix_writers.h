#ifndef NSPR_LARGEFILE_CHECK_MATRIX_WRITERS_H
#define NSPR_LARGEFILE_CHECK_MATRIX_WRITERS_H

#include <string>
#include <vector>

#include "matrix.h"

// The matrix's three forms, each the whole output, showing the platform
// facts named in facts.

// Text that fits width columns: the platforms lettered, a grid of the cells'
// words with the checks numbered (in bands, where one does not fit), then
// each check with the lines of the cells that are not ok.
std::string matrix_text(const matrix& m, const std::vector<platform_fact>& facts,
                        unsigned width);

// One Markdown table, for a README or an issue.
std::string matrix_markdown(const matrix& m, const std::vector<platform_fact>& facts);

// One HTML page that needs nothing else: no script, nothing fetched.
std::string matrix_html(const matrix& m, const std::vector<platform_fact>& facts);

// "3 platforms, from 5 reports; 24 checks; 8 FAILs, 8 known, 0 new", or of
// outcome classes "2 outcome classes of 3 platforms, from 5 reports; 8
// checks not ok somewhere, and 16 checks ok wherever they ran; ...": what a
// form says first.
std::string matrix_summary(const matrix& m);

#endif
