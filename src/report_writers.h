#ifndef NSPR_LARGEFILE_CHECK_REPORT_WRITERS_H
#define NSPR_LARGEFILE_CHECK_REPORT_WRITERS_H

#include <cstddef>
#include <string>

#include "report.h"

// The three forms of the report, each written to standard output as the
// report's functions hand it the run's data.

void text_finding(const finding& f);
void text_check(const check_record& check);
void text_line(const std::string& line);
void text_notice(const std::string& path);

void tap_begin();
void tap_check(const check_record& check, std::size_t number);
void tap_comment(const std::string& text);
void tap_end(const run_report& report);

void json_document(const run_report& report, int status, const std::string& verdict);

#endif
